/*
 * Answers without looking at the name given: nothing is ever installed.
 */
#include "game/services/MobileUtility.h"

bool MobileUtility::IsAppInstalled(const std::string&) { return false; }
