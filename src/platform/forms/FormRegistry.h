#pragma once

#include "platform/forms/Form.h"

#include <QPointer>
#include <QString>
#include <map>
#include <utility>

namespace kestrel::forms {

// Knows which windows exist. Opening a window that exists gives the existing one; a window
// leaves the registry the moment it is unloaded.
class FormRegistry
{
public:
    Form* find(const QString& formName) const
    {
        auto it = m_forms.find(formName);
        return it == m_forms.end() || it->second.isNull() || it->second->isUnloaded()
                   ? nullptr
                   : it->second.data();
    }
    bool exists(const QString& formName) const { return find(formName) != nullptr; }

    // Creates the window T (constructed from args) unless it exists, and runs its load.
    template <class T, class... Args> T* load(Args&&... args)
    {
        const QString name = T::kFormName;
        if (Form* existing = find(name))
            return static_cast<T*>(existing);
        auto* form = new T(std::forward<Args>(args)...);
        add(form);
        form->load();
        return form;
    }

    void add(Form* form)
    {
        const QString name = form->formName();
        m_forms[name] = form;
        QObject::connect(form, &Form::unloaded, [this, name, form] {
            auto it = m_forms.find(name);
            if (it != m_forms.end() && it->second == form)
                m_forms.erase(it);
        });
    }

private:
    std::map<QString, QPointer<Form>> m_forms;
};

} // namespace kestrel::forms
