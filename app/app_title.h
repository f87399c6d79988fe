#pragma once

#include <QString>

namespace plinthor {

inline constexpr char kProductName[] = "Plinthor";

// The title of message boxes that name none of their own: the product name
// cut before its last space, again and again, until at most 40 characters
// remain (at least one cut). A name without a space stays whole.
QString ApplicationTitle(const QString& productName);

}  // namespace plinthor
