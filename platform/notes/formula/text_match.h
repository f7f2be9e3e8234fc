// Internal: whether any text of a list contains, begins with or ends with any text of a
// second list (@Contains, @Begins, @Ends). Bytes are compared exactly; an empty needle
// matches every text. The time is linear in the bytes of both lists, whatever their
// lengths: a list of 65,535 texts against another is one pass over each.
#pragma once

#include <string>
#include <vector>

namespace notescore::formula {

enum class Match { Contains, Begins, Ends };

bool AnyTextMatches(const std::vector<std::string>& texts, const std::vector<std::string>& needles, Match match);

}  // namespace notescore::formula
