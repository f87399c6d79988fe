// A TextSink that keeps the pieces it is handed, to check them and the
// text they make.
#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>
#include <vector>

#include "extract/rtf/rtf_converter.h"

namespace plinthor::testing {

class PieceCollector : public rtf::TextSink {
public:
    void Append(std::u16string_view piece) override { pieces.emplace_back(piece); }

    QString Joined() const {
        QString all;
        for (const std::u16string& p : pieces) all += QStringView(p);
        return all;
    }
    // Why the pieces break the sink's promise (none empty, none longer than
    // maxUnits, none ending on a high surrogate), or empty.
    std::string Fault(std::size_t maxUnits) const {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const std::u16string& p = pieces[i];
            if (p.empty()) return "piece " + std::to_string(i) + " is empty";
            if (p.size() > maxUnits) return "piece " + std::to_string(i) + " has " + std::to_string(p.size()) + " units";
            if (p.back() >= 0xD800 && p.back() <= 0xDBFF) return "piece " + std::to_string(i) + " ends on a high surrogate";
        }
        return {};
    }

    std::vector<std::u16string> pieces;
};

}  // namespace plinthor::testing
