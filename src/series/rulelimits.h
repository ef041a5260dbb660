#pragma once

#include <QString>

#include <optional>

struct icalrecurrencetype;

// Why a rule read from elsewhere cannot be kept: a part outside the values its frequency allows,
// or a day of the month that none of its months has. Such a rule falls on no day, and libical
// would search centuries for one at every question. Nothing when the rule is in range; a rule in
// range may still fall on no day (the expansion copes with that).
std::optional<QString> ruleRangeProblem(const icalrecurrencetype &rule);
