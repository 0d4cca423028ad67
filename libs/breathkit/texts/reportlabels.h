// The labels of the report tables in English (language 0) and Japanese (language 1). One list
// for both languages, so that a label cannot exist in one and be missing in the other. The
// Japanese texts are code page 932 bytes in the binary (half-width katakana included).
#pragma once
#include <cstdint>

namespace breathkit {

// X(name, English, Japanese)
#define BREATHKIT_REPORT_LABELS(X)                                                    \
  /* Pes report (counts take the Count label) */                                    \
  X(PesDuration, "Duration(sec)", "持続時間(sec)")                                  \
  X(PesCount, "Pes Count", "呼吸数")                                                \
  X(PesNadirAmp, "Nadir Amp (cm)", "最低圧 (cm)")                                   \
  X(PesNadirPP, "nadir P-P Amp (cm)", "最低振幅圧 (cm)")                            \
  X(PesRatio, "Ratio (cm/sec)", "傾き (cm/sec)")                                    \
  X(PesRatioIndex, "Ratio Index ", "傾き指数 ")                                     \
  X(PesCycle, "Pes Cycle (sec)", "間隔 (sec)")                                      \
  X(PesAreaBoth, "Area (+/-) (cm*sec)", "面積（絶対値）(cm*sec)")                   \
  X(PesAreaBelow, "Area (-) (cm*sec)", "面積（ﾍﾞｰｽﾗｲﾝ以下）(cm*sec)")               \
  X(PesAreaAbove, "Area (+) (cm*sec)", "面積（ﾍﾞｰｽﾗｲﾝ以上）(cm*sec)")               \
  X(PesTitle, "Pes", "食道内圧イベント")                                            \
  X(PesArousalTitle, "Pes-Arousal", "食道内圧イベント(Arousal)")                    \
  X(PesPreNadirTitle, "Pes-PreNadir", "食道内圧イベント(PreNadir)")                 \
  X(PesPostNadirTitle, "Pes-PostNadir", "食道内圧イベント(PostNadir)")              \
  /* respiratory event summary */                                                   \
  X(RespEventTitle, "Respiratory Event", "呼吸イベントサマリ")                      \
  X(Supine, " (supine)", " (仰臥位)")                                               \
  X(Left, " (left)", " (左側臥位)")                                                 \
  X(Right, " (right)", " (右側臥位)")                                               \
  X(Prone, " (prone)", " (腹臥位)")                                                 \
  X(Other, " (other)", " (その他)")                                                 \
  X(Classification, "  Classification", "  分類")                                   \
  X(Obstructive, "Obstructive", "閉塞型")                                           \
  X(Central, "Central", "中枢型")                                                   \
  X(Mixed, "Mixed", "混合型")                                                       \
  X(Count, "Count", "回数")                                                         \
  X(MeanDur, "Mean Dur.", "平均持続時間")                                           \
  X(RangeDur, "Range Dur.", "持続時間範囲")                                         \
  X(ApneasTotal, "Apneas(Total)", "無呼吸(全体)")                                   \
  X(ApneasNrem, "Apneas(NREM)", "無呼吸(Non-REM)")                                  \
  X(ApneasRem, "Apneas(REM)", "無呼吸(REM)")                                        \
  X(HypopneasTotal, "Hypopneas(Total)", "低呼吸(全体)")                             \
  X(HypopneasNrem, "Hypopneas(NREM)", "低呼吸(Non-REM)")                            \
  X(HypopneasRem, "Hypopneas(REM)", "低呼吸(REM)")                                  \
  /* respiratory indexes */                                                         \
  X(IndexTitle, "Respiratory indexes", "呼吸指数")                                  \
  X(WholeNight, " (total)", " (全体)")                                              \
  X(PositionTime, "Position Time(min)", "体位占有時間(min)")                        \
  X(PositionShare, "Position(%)", "体位占有割合")                                   \
  X(AhIndex, "Apnea+Hypopnea index", "無呼吸+低呼吸指数")                           \
  X(AhTime, "Apnea+Hypopnea %Time", "無呼吸+低呼吸 占有割合")                       \
  X(Total, "Total", "全体")                                                         \
  X(ApneaIndex, "Apnea Index", "無呼吸指数")                                        \
  X(ApneaIndexNrem, "Apnea Index(NREM)", "無呼吸指数(Non-REM)")                     \
  X(ApneaIndexRem, "Apnea Index(REM)", "無呼吸指数(REM)")                           \
  X(HypopneaIndex, "Hypopnea Index", "低呼吸指数")                                  \
  X(HypopneaIndexNrem, "Hypopnea Index(NREM)", "低呼吸指数(Non-REM)")               \
  X(HypopneaIndexRem, "Hypopnea Index(REM)", "低呼吸指数(REM)")                     \
  /* oxygenation summary */                                                         \
  X(OxygenTitle, "Oxygenation Summary", "呼吸酸素飽和度サマリ")                     \
  X(OximetryStatics, "Oximetry Statics", "酸素飽和度情報")                          \
  X(Nrem, "NREM", "Non-REM")                                                        \
  X(Rem, "REM", "REM")                                                              \
  X(SaO2MeanWake, "SaO2 Mean(Wake)", "酸素飽和度平均(覚醒時)")                      \
  X(SaO2RangeSleep, "SaO2 Range(Sleep)", "酸素飽和度範囲(睡眠時)")                  \
  X(SaO2MeanSleep, "SaO2 Mean(Sleep)", "酸素飽和度平均(睡眠時)")                    \
  X(SaO2Times, "SaO2 Times", "酸素飽和度時間")                                      \
  X(TimeMin, "Time(min)", "時間(min)")                                              \
  X(TimeSec, "Time(sec)", "時間(sec)")                                              \
  X(Percent, "Percent(%)", "ﾊﾟｰｾﾝﾄ(%)")                                             \
  /* sleep disruption summary */                                                    \
  X(ArousalTitle, "Sleep Disruption Event", "睡眠分断イベントサマリ")               \
  X(ArousalsTotal, "Arousals Count/Index(Total)", "覚醒回数・指数(全体)")           \
  X(ArousalsResp, "Arousals Count/Index(Resp)", "覚醒回数・指数(呼吸関連)")         \
  X(ArousalsPlm, "Arousals Count/Index(PLM)", "覚醒回数・指数(PLM関連)")            \
  X(ArousalsCsr, "Arousals Count/Index(CSR)", "覚醒回数・指数(CSR関連)")            \
  X(ArousalsIndepend, "Arousals Count/Index(Independ)", "覚醒回数・指数(独立)")     \
  /* desaturation summary */                                                        \
  X(DesatTitle, "Desaturation Summary", "低下酸素飽和度サマリ")                     \
  X(DesatCount, "Total Desaturation Count", "低下酸素飽和度回数(全体)")             \
  X(DesatIndex2, "Desaturation Index (2%)", "低下酸素飽和度指数 (2%)")              \
  X(DesatIndex3, "Desaturation Index (3%)", "低下酸素飽和度指数 (3%)")              \
  X(DesatIndex4, "Desaturation Index (4%)", "低下酸素飽和度指数 (4%)")              \
  X(DesatMean, "Desaturation Level (Mean)", "低下酸素飽和度レベル (平均)")          \
  X(DesatMin, "Desaturation Level (Min)", "低下酸素飽和度レベル (最小)")            \
  X(DesatMax, "Desaturation Level (Max)", "低下酸素飽和度レベル (最大)")            \
  X(DesatDownSum, "Desaturation Down Sum (%)", "酸素飽和度低下総和値(%)")           \
  X(DesatDownIndex, "Desaturation Down Index (%/h)", "酸素飽和度低下指数(%/h)")     \
  /* leg movement summary */                                                        \
  X(PlmTitle, "Leg Movement", "周期性四肢不随意運動")                               \
  X(PlmGroupCount, "Group Count", "グループ数")                                     \
  X(PlmCount, "PLMs Count", "PLMs頻度")                                             \
  X(PlmIndex, "Index", "指数")                                                      \
  X(PlmInterval, "Interval", "間隔")                                                \
  X(PlmAlone, "PLMs(alone)", "PLMs(単独N)")                                         \
  X(PlmArousal, "PLMs(arousal)", "PLMs(覚醒反応A)")                                 \
  X(PlmAwaking, "PLMs(awaking)", "PLMs(中途覚醒W)")                                 \
  X(PlmResp, "PLMs(resp)", "PLMs(呼吸ｲﾍﾞﾝﾄR)")                                      \
  X(PlmIsolated, "Isolated", "分離")                                                \
  /* heart-rate summary */                                                          \
  X(HrTitle, "HR Summary", "心拍変動サマリ")                                        \
  X(SleepStatus, "Sleep Status", "睡眠状態")                                        \
  X(HrShare, "Time(%SPT)", "占有時間(%)")                                           \
  X(HrMean, "Mean(bpm)", "平均(bpm)")                                               \
  X(HrSd, "SD(bpm)", "分散(bpm)")                                                   \
  X(Awaking, "Awaking", "入眠前覚醒時")                                             \
  X(HrNrem, "Non-REM", "Non-REM全体")                                               \
  X(HrRem, "REM", "REM全体")                                                        \
  /* CPAP titration */                                                              \
  X(CpapRespTitle, "CPAP Titration Respiration Report", "CPAPタイトレーション呼吸レポート") \
  X(CpapStageTitle, "CPAP Titration Stage Report", "CPAPタイトレーション睡眠ステージレポート") \
  X(CpapPressure, "CPAP(cm)", "CPAP圧(cm)")                                         \
  X(CpapTime, "Time", "区間")                                                       \
  X(CpapAhi, "AHI", "AHI(全体)")                                                    \
  X(CpapSaO2Mean, "SaO2(Mean)", "SaO2(平均)")                                       \
  X(CpapSaO2Low, "SaO2(Low)", "SaO2(最低値)")                                       \
  X(CpapNone, "No CPAP pressure trace in this recording: no titration to report.",     \
    "この記録にはCPAP圧のトレンドがないため、タイトレーションの集計はありません。") \
  /* EMG inhibition */                                                              \
  X(EmgTitle, "EMG Inhibitation Report", "筋電抑制レポート")                        \
  X(EmgReject, " (Arousal Event Reject)", " (Arousalイベントを除いて集計)")         \
  X(EmgTotal, "TOTAL Inhibitation(%)", "TOTAL抑制割合(%)")                          \
  X(EmgNrem, "NREM Inhibitation(%)", "NREM抑制割合(%)")                             \
  X(EmgRem, "REM Inhibitation(%)", "REM抑制割合(%)")                                \
  X(StageTable, "Stage Table", "ｽﾃｰｼﾞﾃｰﾌﾞﾙ")                                         \
  X(EmgStage, "Stage", "ｽﾃｰｼﾞ")                                                     \
  X(StageTime, "Stage Time", "ｽﾃｰｼﾞ時間")                                           \
  X(EmgLevel, "EMG Level", "EMGﾚﾍﾞﾙ")                                               \
  X(EmgInhibit, "Inihibit", "抑制時間")                                             \
  X(EmgInhibitLayout, "Time", "抑制時間")                                           \
  /* Cheyne-Stokes summary */                                                       \
  X(CsrTitle, "Cheyne-Stokes Respiration Event", "チェーンストーク呼吸イベントサマリ") \
  X(CsrCount, "Cheyne-Stokes Count/Index", "ﾁｪｰﾝｽﾄｰｸｽ呼吸回数・指数")               \
  X(CsrInterval, "Interval Mean/SD", "インターバル時間（平均・SD）")                \
  X(CsrGroups, "Group Number", "グループ数")                                        \
  X(CsrTime, "Time", "占有時間")

// The values come from the list by position: PesDuration is 0, PesCount is 1, and after the
// fourteen Pes entries RespEventTitle is 14 and Supine 15. kEnd follows the last entry, so it
// equals the number of labels and serves as the exclusive bound for LabelText. The same order lays
// out the text table, so an entry can be added, moved or removed in the list alone and both sides
// follow. Doing so renumbers the entries after it: refer to labels by name, and rebuild all code
// that uses the enum. The uint16_t base leaves room for 65535 labels before kEnd.
enum class Label : uint16_t {
// Keeps only the name of an entry and drops both texts, so each name must be a valid identifier,
// used once in the list and different from kEnd. The texts carry no such rule: CpapTime,
// EmgInhibitLayout and CsrTime all read "Time" in English but have different Japanese texts, which
// is why they are separate labels. Two labels with equal English text must therefore not be merged
// without comparing the Japanese. The macro takes exactly three arguments, so an entry that lacks
// one language stops the build here instead of leaving a gap in the table.
#define BREATHKIT_LABEL_ID(name, en, ja) name,
  // The whole list expands here as one logical line, each entry giving its name and a comma; the
  // comma after CsrTime is what separates it from kEnd. Every line of the list but the last must
  // end in a backslash, or the macro ends early and the remaining entries become stray code. Group
  // headings inside the list must stay block comments: lines are joined before comments are
  // removed, so a double-slash comment would swallow all entries after it. An entry may span two
  // lines, as CpapNone does, and commas inside its quoted texts do not split the arguments.
  BREATHKIT_REPORT_LABELS(BREATHKIT_LABEL_ID)
#undef BREATHKIT_LABEL_ID
  kEnd
};

// The label in a served language (0 English, 1 Japanese); nullptr for any other language.
const char* LabelText(int32_t language, Label id);

}  // namespace breathkit
