/*
 * Recognizes names of the temporary-file shape: the prefix, kLetterCount ASCII letters or digits,
 * a dot, then at least one more character.
 */
#include "platform/system.h"
#include "platform/temporary_names.h"

namespace plinthor::platform {
namespace {

bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

bool IsTemporaryName(QByteArrayView name) {
    using namespace temporary_names;
    // sizeof counts the array's terminating NUL, hence the minus one.
    const qsizetype prefix = sizeof kPrefix - 1;
    if (name.size() < prefix + kLetterCount + 2 || !name.startsWith(kPrefix)) return false;
    for (qsizetype i = prefix; i < prefix + kLetterCount; ++i)
        if (!IsLetterOrDigit(name[i])) return false;
    return name[prefix + kLetterCount] == '.';
}

}  // namespace plinthor::platform
