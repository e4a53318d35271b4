#include "platform/forms/Menus.h"

#include "platform/forms/Form.h"

#include <QAction>
#include <QMenu>

namespace kestrel::forms {

QPalette menuPalette(QPalette palette)
{
    for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
        palette.setColor(role, QColor(192, 192, 192));
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(223, 223, 223));
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));
    palette.setColor(QPalette::Mid, QColor(128, 128, 128));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, QColor(128, 128, 128));
    return palette;
}

Menu::Menu(QObject* parent) : QObject(parent), Control(Kind::Menu), m_action(new QAction(this))
{
    connect(m_action, &QAction::triggered, this, [this] {
        // Choosing an item never ticks or unticks it by itself.
        m_action->setChecked(m_checked);
        // A popup runs the chosen item's Click after it has closed (Form::PopupMenu). An item
        // triggered without closing it, as a screen reader's Press does, closes it now.
        if (Menu* popup = openPopup()) {
            if (m_subMenu)
                return;
            popup->m_popupChoice = this;
            for (Menu* m = m_parent; m; m = m->m_parent)
                if (m->m_subMenu && m->m_subMenu->isVisible())
                    m->m_subMenu->hide();
            return;
        }
        chosen();
    });
}

void Menu::setCaption(const QString& caption)
{
    m_caption = caption;
    m_action->setSeparator(caption == QLatin1String("-"));
    m_action->setText(caption);
    updateAccessibleName(caption);
}

void Menu::setChecked(bool checked)
{
    m_checked = checked;
    m_action->setCheckable(checked);
    m_action->setChecked(checked);
}

bool Menu::Visible() const
{
    return m_action->isVisible();
}

void Menu::setVisible(bool visible)
{
    if (visible == m_action->isVisible())
        return;
    m_action->setVisible(visible);
    emit visibilityChanged();
}

bool Menu::Enabled() const
{
    return m_action->isEnabled();
}

void Menu::setEnabled(bool enabled)
{
    m_action->setEnabled(enabled);
}

void Menu::addItem(Menu* item)
{
    if (!m_subMenu) {
        m_subMenu = new QMenu(form());
        m_subMenu->setObjectName(controlName() + QStringLiteral(".popup"));
        m_subMenu->setPalette(menuPalette(m_subMenu->palette()));
        m_action->setMenu(m_subMenu);
        // The old toolkit told a menu that it opens through its Click, so that it can
        // set up its items first.
        connect(m_subMenu, &QMenu::aboutToShow, this, [this] { raiseClick(); });
    }
    item->m_parent = this;
    m_items.push_back(item);
    m_subMenu->addAction(item->m_action);
}

Menu* Menu::openPopup()
{
    for (Menu* m = this; m; m = m->m_parent)
        if (m->m_popupOpen)
            return m;
    return nullptr;
}

void Menu::chosen()
{
    if (!m_subMenu)
        raiseClick();
}

} // namespace kestrel::forms
