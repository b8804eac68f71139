#pragma once
// One page of a CPropertySheet: a widget whose controls are registered by their control id.
// The page reads its settings when it is built, shows them (load, also each time the page is
// shown, so it can follow other pages of the sheet), checks the typed values
// (DoDataExchange on a saving exchange) and stores them in OnOK. A page is "opened" once it was
// shown; the sheet checks and stores only opened pages. User-interface thread only.

#include "foundation/DATA_EXCHANGE.h"

#include <QWidget>

#include <cstdint>
#include <map>

class CPropertySheet;

class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    CPropertyPage(const char* caption, unsigned template_id);

    const char* caption() const { return caption_; }
    unsigned template_id() const { return template_id_; }
    QWidget* field(int id) const;
    CPropertySheet* sheet() const { return sheet_; }
    bool opened() const { return opened_; }

    // Shows the page's values (the sheet calls it when the page becomes current).
    virtual void load() {}
    // Saving: reads and checks the typed values; false keeps the sheet open on this page.
    virtual bool DoDataExchange(DATA_EXCHANGE&) { return true; }
    // Stores the page's values into its settings.
    virtual void OnOK() {}

protected:
    // Registers a control under its id (object name "control<id>").
    template <class W> W* add(int id, W* widget) {
        register_field(id, widget);
        return widget;
    }
    // Enables or disables every control of the page.
    void enable_controls(bool on);
    // A check box under its id, added to the layout, checked as given.
    class QCheckBox* add_check(int id, const char* text, class QLayout* layout, bool checked);
    // The byte with the mask's bits set (on) or cleared.
    static uint8_t with_bits(uint8_t byte, uint8_t mask, bool on) {
        return on ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
    }

private:
    friend class CPropertySheet;
    void register_field(int id, QWidget* widget);

    const char* caption_;
    unsigned template_id_;
    CPropertySheet* sheet_ = nullptr;
    bool opened_ = false;
    std::map<int, QWidget*> fields_;
};
