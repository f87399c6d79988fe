/*
 * Finds a keyword's name by scanning every table entry in order, linear in the table's size.
 */
#include "extract/rtf/rtf_keywords.h"

namespace plinthor::rtf {

const char* KeywordName(Keyword id) {
    for (const keyword_table::Entry& e : keyword_table::kEntries)
        if (e.info.id == id) return e.name;
    return "";
}

}  // namespace plinthor::rtf
