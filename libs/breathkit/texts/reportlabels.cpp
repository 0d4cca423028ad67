/*
 * Expands the shared label list into a constant table of English and Japanese pairs and answers
 * lookups by using the label's value as the row number, so list order ties the two together.
 */
#include "reportlabels.h"

#include <cstddef>

namespace breathkit {
namespace {

struct LabelPair {
  const char* english;
  const char* japanese;
};
constexpr LabelPair kLabels[] = {
#define BREATHKIT_LABEL_PAIR(name, en, ja) {en, ja},
    BREATHKIT_REPORT_LABELS(BREATHKIT_LABEL_PAIR)
#undef BREATHKIT_LABEL_PAIR
};
static_assert(sizeof kLabels / sizeof kLabels[0] == size_t(Label::kEnd), "one pair per label");

}  // namespace

const char* LabelText(int32_t language, Label id) {
  // Stops kEnd and larger values cast to Label from reading past the table; the enum is unsigned,
  // so no lower check is needed.
  if (id >= Label::kEnd) return nullptr;
  const LabelPair& p = kLabels[size_t(id)];
  return language == 0 ? p.english : language == 1 ? p.japanese : nullptr;
}

}  // namespace breathkit
