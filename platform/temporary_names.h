// The names CreateFileBeside gives its temporary files, on every system:
// ".plinthor-", six letters or digits, ".", the target's name. A later run
// tells its own leftovers by them (IsTemporaryName in system.h).
#pragma once

namespace plinthor::platform::temporary_names {

inline constexpr char kPrefix[] = ".plinthor-";
inline constexpr int kLetterCount = 6;
inline constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

}  // namespace plinthor::platform::temporary_names
