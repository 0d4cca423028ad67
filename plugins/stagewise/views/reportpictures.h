// The printed-page pictures' patient and the Japanese a Japanese clinic gives the factory
// layout's texts: one set for every test that pictures a report page.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace stagewise_test {

struct Patient {
  int32_t id;
  const char* en;
  const char* ja;
};
inline const Patient kPatient[] = {
    {11, "PSG-2026-0142", "PSG-2026-0142"}, {13, "Taro Yamada", "山田 太郎"}, {14, "YAMADA TARO", "ヤマダ タロウ"},
    {21, "Male", "男"}, {22, "1972/04/18", "1972/04/18"}, {23, "54", "54"}, {104, "Sleep Clinic", "睡眠外来"},
    {105, "Dr. Sato", "佐藤 医師"}, {106, "K. Ito", "伊藤 技師"}, {107, "Dr. Mori", "森 医師"},
    {301, "Snoring reported by partner; CPAP not in use.", "いびきの訴えあり。CPAP未使用。"},
    {302, "No hypnotics on the night.", "当夜の睡眠薬なし。"},
};

// The factory layout's English texts and the Japanese a Japanese clinic gives them.
inline const std::pair<const char*, const char*> kJapanese[] = {
    {"Date:", "検査日:"}, {"ID:", "ID番号:"}, {"Name:", "氏名:"}, {"Name (kana):", "フリガナ:"}, {"Sex:", "性別:"},
    {"Age:", "年齢:"}, {"Born:", "生年月日:"}, {"Dept.:", "診療科:"}, {"Requested by:", "依頼医:"},
    {"Technician:", "検査技師:"}, {"Read by:", "判読医:"}, {"Comment:", "コメント:"}, {"Clinical note:", "所見:"},
    {"Medication:", "服薬:"},
    {"Sleep Summary (automatic staging)", "睡眠経過表（自動判定）"},
    {"Sleep Report: Night Periods", "睡眠レポート：時間帯別"}, {"Sleep Report: Parameters", "睡眠レポート：睡眠変数"},
    {"Sleep Report: Parameters and Stages", "睡眠レポート：睡眠変数と段階"},
    {"Lights off", "消灯"}, {"Lights on", "点灯"}, {"Time in bed (min)", "臥床時間（分）"},
    {"Sleep period (min)", "睡眠時間（分）"}, {"Total sleep time (min)", "総睡眠時間（分）"},
    {"Sleep latency (min)", "睡眠潜時（分）"}, {"REM latency (min)", "レム潜時（分）"},
    {"Wake after sustained sleep (min)", "持続睡眠後覚醒（分）"}, {"Awakenings back to sleep", "再入眠した覚醒回数"}, {"Wake episodes", "覚醒エピソード数"},
    {"Stage", "段階"}, {"min", "分"}, {"Sleep parameters", "睡眠変数"}, {"Stages in the sleep period", "睡眠段階"},
    {"Somnara Sleep Laboratory", "ソムナラ睡眠検査室"}, {"Automatic staging report", "自動判定レポート"},
    {"Trend Summary (automatic staging)", "トレンド経過表（自動判定）"},
    {"Sleep Report: Wake by Hour", "睡眠レポート：時間毎の覚醒"}, {"Sleep Report: Summary Grid", "睡眠レポート：サマリ表"},
    {"Sleep Report: Latencies", "睡眠レポート：潜時"}, {"Wake per hour after lights off, from sustained sleep (min)", "消灯後１時間毎の覚醒（持続睡眠以降、分）"},
    {"Wake episodes per hour", "１時間毎の覚醒エピソード数"},
    {"Stage latencies after sleep onset (min)", "入眠後の段階潜時（分）"},
};

// The factory layout's text with each English value (a whole "=value" line) in Japanese.
inline std::string JapaneseLayout(std::string text) {
  for (const auto& [en, ja] : kJapanese) {
    for (size_t at = 0; (at = text.find(std::string("=") + en + "\r", at)) != std::string::npos;)
      text.replace(at + 1, std::strlen(en), ja), at += 1;
  }
  return text;
}


}  // namespace stagewise_test
