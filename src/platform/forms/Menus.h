#pragma once

#include "platform/forms/Control.h"

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <vector>

class QAction;
class QMenu;

namespace kestrel::forms {

// The colours of the old desktop's menus: the grey face, a navy bar over the chosen item.
QPalette menuPalette(QPalette palette);

// A menu item of a form ("mnu_exit"): a caption, or a separator when the caption is "-",
// with Enabled, Checked and Visible, and a Click that runs when it is chosen. An item that
// has items under it opens them as a submenu; its Click runs as the submenu opens. A form
// makes its items with Form::addMenu and opens one as a popup with Form::PopupMenu.
class Menu : public QObject, public Control
{
    Q_OBJECT
public:
    explicit Menu(QObject* parent);
    QObject* object() override { return this; }

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    // A check mark beside the caption; choosing the item does not change it, its Click does.
    bool Checked() const { return m_checked; }
    void setChecked(bool checked);
    bool Visible() const override;
    void setVisible(bool visible) override;
    // A disabled item is shown greyed and cannot be chosen; a disabled submenu cannot open.
    bool Enabled() const override;
    void setEnabled(bool enabled) override;

    QAction* action() const { return m_action; }
    // The popup that holds the items under this one; null while there are none.
    QMenu* subMenu() const { return m_subMenu; }
    const std::vector<Menu*>& items() const { return m_items; }

signals:
    void visibilityChanged();

private:
    friend class Form;
    void addItem(Menu* item);
    void chosen();
    // The menu that Form::PopupMenu has open with this item inside it; null when there is none.
    Menu* openPopup();

    QAction* m_action;
    QMenu* m_subMenu = nullptr;
    Menu* m_parent = nullptr;
    std::vector<Menu*> m_items;
    QString m_caption;
    bool m_checked = false;
    bool m_popupOpen = false;
    // The item chosen in the popup this menu has open, run once the popup has closed.
    QPointer<Menu> m_popupChoice;
};

} // namespace kestrel::forms
