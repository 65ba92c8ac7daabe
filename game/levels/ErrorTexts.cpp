/*
 * Looks up the text for an error in one of three constant tables, with the cause's integer value
 * as the row and the language as the column. The public functions differ only in the table they
 * hand to Pick, which does the range check and the language choice for them. There is no state:
 * the views point at string literals and stay valid for the whole run.
 */
#include "game/levels/ErrorTexts.h"

#include <array>

#include "engine/core/Settings.h"

namespace {

struct Pair {
    std::string_view italian;
    std::string_view chinese;
};

// Rows follow the order of FatalErrorCause, and nothing but that order links a tip to its cause. A
// row left out would shift the tips after it and leave the last one empty, without a compile
// error. Rows 8 and 9 (DrownOnSeats, BurstOnSeats) share one tip on purpose of the index: each
// cause needs its own row even when the words are equal.
constexpr std::array<Pair, kFatalErrorCauseCount> kSafetyTips = {{
    {"Quando scende la mascherina dell'ossigeno,\nindossala immediatamente", "当氧气面罩掉落时，请立即佩戴"},
    {"Durante l'atterraggio,\ntieni le cinture di sicurezza allacciate", "着陆时，请系好安全带"},
    {"Durante il take off,\ntieni le cinture di sicurezza allacciate", "起飞时，请系好安全带"},
    {"Durante il taxi,\ntieni le cinture di sicurezza allacciate", "飞机滑行时，请系好安全带"},
    {"In caso di instabilità del velivolo o\nturbolenza, allaccia le cinture di sicurezza",
     "如果飞机不稳定或湍流，请系好安全带"},
    {"Durante un atterraggio di emergenza,\nassumi la posizione di preparazione\nall'impatto con le cinture allacciate",
     "紧急降落时，请系好安全带，采取防冲击姿势"},
    {"Prendi il giubbotto di salvataggio\nsotto il tuo sedile", "把救生衣放在座位下面"},
    {"Non gonfiare il giubbotto\ndi salvataggio dentro l'aereo", "不要在飞机上给救生衣充气"},
    {"Non perdere tempo sul sedile\nRaggiungi rapidamente\nl'uscita usabile più vicina",
     "不要在座位上浪费时间\n快速到达最近的可用出口"},
    {"Non perdere tempo sul sedile\nRaggiungi rapidamente\nl'uscita usabile più vicina",
     "不要在座位上浪费时间\n快速到达最近的可用出口"},
    {"Lascia i bagagli\nsull'aereo", "把行李放在飞机上"},
    {"Raggiungi rapidamente\nl'uscita usabile più vicina\nSegui le luci a terra", "快速到达最近的可用出口\n跟随地板灯"},
    {"Abbassati e proteggi\nnaso e bocca dal fumo", "弯下腰并保护鼻子和嘴巴免受烟雾的影响"},
    {"Non stai andando verso l'uscita più vicina\nCambia direzione", "你没有朝着最近的出口走\n改变方向"},
    {"Raggiungi rapidamente\nl'uscita usabile più vicina\nSegui le luci a terra", "快速到达最近的可用出口\n跟随地板灯"},
    {"Quando la porta è sotto il livello\ndell'acqua, non aprirla", "当门在水位以下时，不要打开它"},
    {"Quando c'è fuoco dietro una porta,\nnon aprirla", "门后着火时，不要打开"},
    {"Quando ci sono dei detriti\ndietro una porta, non aprirla", "当门后有碎屑时，不要打开它"},
    {"Dì agli altri passeggeri\ndi lasciare il bagaglio", "告诉其他乘客\n留下他们的行李"},
    {"Gonfia il giubbotto di salvataggio\nnon appena esci dall'aereo", "下飞机后立即给救生衣充气"},
    {"Lascia le ali\nutilizzando gli appositi scivoli", "离开机翼\n使用机翼滑轨"},
    {"Lascia le ali\nsaltando dalle zone deisgnate,\nlontano dai motori", "从指定区域跳下离开机翼，\n远离发动机"},
    {"Raggiungi rapidamente un posto sicuro\nlontano dall'aereo", "快速到达远离飞机的安全地点"},
}};

// Same order and length as kSafetyTips. Here DrownOnSeats and BurstOnSeats do differ, while
// FallFromWings and FallFromWingsWrongPlace read alike, so a description can't be mapped back to
// one cause.
constexpr std::array<Pair, kFatalErrorCauseCount> kFatalDescriptions = {{
    {"Non indossato mascherina dell'ossigeno", "未佩戴氧气面罩"},
    {"Cinture non allacciate (atterraggio)", "未系安全带（着陆）"},
    {"Cinture non allacciate (take off)", "安全带未系（起飞）"},
    {"Cinture non allacciate (taxi)", "未系安全带（滑行）"},
    {"Cinture non allacciate", "安全带未系紧"},
    {"Non assunto posizione di sicurezza", "未支撑"},
    {"Giubbotto di salvataggio non recuperato", "救生衣未取回"},
    {"Gonfiato giubbotto dentro l'aereo", "救生衣在飞机内充气"},
    {"Affogato (sedile)", "溺水（座位）"},
    {"Perso tempo e raggiunto dal fuoco (sedile)", "浪费时间，被火击中（座位）"},
    {"Rallentato uscita tenendo il bagaglio", "因保管行李而延误"},
    {"Affogato (corridoio)", "溺水（过道）"},
    {"Non abbassato sotto il fumo", "在烟雾中没有弯腰"},
    {"Cercato uscite piu' lontane e morto nel fumo", "走向更远的出口，在烟雾中死去"},
    {"Perso tempo e raggiunto dal fuoco (corridoio)", "浪费时间，被火击中（过道）"},
    {"Aperto porta sotto l'acqua", "水下开门"},
    {"Aperto porta vicino al fuoco", "在火灾附近打开门"},
    {"Aperto porta vicino a detriti", "打开碎片附近的门"},
    {"Non detto di lasciare il bagaglio", "没有告诉乘客放下行李"},
    {"Giubbotto di salvataggio non gonfiato", "救生衣未充气"},
    {"Caduto dalle ali", "从机翼上掉下来"},
    {"Caduto dalle ali", "从机翼上掉下来"},
    {"Rimasto in area non sicura", "停留在不安全区域"},
}};

// Indexed by NonFatalErrorCause, a separate numbering: value 2 is WastedTimeOnSeat here but
// NoSeatBeltTakeOff among the fatal causes.
constexpr std::array<Pair, kNonFatalErrorCauseCount> kNonFatalDescriptions = {{
    {"Perso tempo prima di prendere il giubbotto", "穿救生衣前浪费时间"},
    {"Perso tempo con il giubbotto superfluo", "穿着不必要的救生衣浪费时间"},
    {"Perso tempo sul sedile", "在座位上浪费时间"},
    {"Preso bagaglio", "拿走行李"},
    {"Cercato uscita diversa dalla più vicina", "前往非最近的出口"},
    {"Perso tempo in corridoio", "在过道上浪费时间"},
    {"Non seduto alla fine del gommone", "没有坐在木筏的末端"},
}};

// N comes from the table passed in, so the same check serves the tables of 23 and of 7 rows. Index
// 7 in the non-fatal table gives an empty view. Any language other than Italian falls to the
// Chinese column.
template <std::size_t N>
std::string_view Pick(const std::array<Pair, N>& table, int index, ErrorTexts::Language language) {
    if (index < 0 || index >= int(N)) return {};
    const Pair& p = table[std::size_t(index)];
    return language == ErrorTexts::Language::Italian ? p.italian : p.chinese;
}

}  // namespace

// The comparison is exact and case-sensitive: "italiano" selects Chinese.
ErrorTexts::Language ErrorTexts::LanguageOfSetting(std::string_view languageSetting) {
    return languageSetting == "Italiano" ? Language::Italian : Language::Chinese;
}

// Reads the setting on each call and keeps nothing, so a change of language shows at the next
// lookup.
ErrorTexts::Language ErrorTexts::CurrentLanguage() {
    return LanguageOfSetting(engine::Settings::GetString("Language"));
}

std::string_view ErrorTexts::SafetyTip(FatalErrorCause cause, Language language) {
    return Pick(kSafetyTips, int(cause), language);
}

std::string_view ErrorTexts::FatalErrorDescription(FatalErrorCause cause, Language language) {
    return Pick(kFatalDescriptions, int(cause), language);
}

std::string_view ErrorTexts::NonFatalErrorDescription(NonFatalErrorCause cause, Language language) {
    return Pick(kNonFatalDescriptions, int(cause), language);
}
