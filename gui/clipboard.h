// The system clipboard, plain text only.
#pragma once

#include <QString>

namespace plinthor::gui {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Empties the clipboard and puts `text` on it; true when the clipboard
    // holds the text afterwards.
    virtual bool SetText(const QString& text) = 0;
    virtual QString Text() const = 0;
};

class QtClipboard : public Clipboard {
public:
    bool SetText(const QString& text) override;
    QString Text() const override;
};

}  // namespace plinthor::gui
