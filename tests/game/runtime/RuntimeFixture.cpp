/*
 * Builds behaviour documents as XML text from short step lists, so that tests can feed them
 * through the normal reader. SequenceXml and ChoiceXml share one head and put each step together
 * from Condition and Sub.
 */
#include "tests/game/runtime/RuntimeFixture.h"

namespace {

// Ends inside the open quote of xsi:type; the caller adds the type name and the closing quote.
const char* kHead = R"(<?xml version="1.0" encoding="utf-8"?>
<ComplexBehavior xmlns="http://schemas.cabindrill.example/ComplexBehavior.xsd"
                 xmlns:pb="http://schemas.cabindrill.example/PersonBehavior.xsd"
                 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:type=")";

// "Name" or "!Name" as a condition element of that tag.
std::string Condition(const std::string& c, const std::string& tag) {
    if (c.empty()) return "";
    // Each "!" wraps the rest in one Not element, so "!DoorIsOpenable" gives a Not around the
    // atomic DoorIsOpenable.
    if (c[0] == '!')
        return "<" + tag + " xsi:type=\"pb:NotBooleanConditionType\">" + Condition(c.substr(1), "pb:BooleanCondition") +
               "</" + tag + ">";
    return "<" + tag + " xsi:type=\"pb:AtomicBooleanConditionType\"><pb:Name>" + c + "</pb:Name></" + tag + ">";
}

std::string Sub(const StepSpec& s) {
    return "<SubBehavior><pb:Name>" + s.name + "</pb:Name>" +
           (s.target.empty() ? "" : "<pb:Target>" + s.target + "</pb:Target>") +
           Condition(s.guard, "pb:BooleanCondition") + "</SubBehavior>";
}

}  // namespace

// A step can carry two conditions: its own, and the guard inside its sub-behaviour, which has the
// pb prefix.
std::string SequenceXml(const std::string& name, const std::vector<StepSpec>& steps) {
    std::string x = std::string(kHead) + "SequenceBehaviorType\"><Name>" + name + "</Name>";
    for (auto& s : steps)
        x += std::string("<Step") + (s.repeatable ? " repeatable=\"true\"" : "") + ">" +
             Condition(s.condition, "BooleanCondition") + Sub(s) + "</Step>";
    return x + "</ComplexBehavior>";
}

// The repeatable flag of a step is not written for a choice.
std::string ChoiceXml(const std::string& name, const std::vector<StepSpec>& choices) {
    std::string x = std::string(kHead) + "ChoiceBehaviorType\"><Name>" + name + "</Name>";
    for (auto& s : choices) x += "<Choice>" + Condition(s.condition, "BooleanCondition") + Sub(s) + "</Choice>";
    return x + "</ComplexBehavior>";
}
