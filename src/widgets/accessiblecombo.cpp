/*
 * Gives every QComboBox its own accessibility interface through a factory installed once. The
 * interface names the box by its accessible name, falling back to its shown entry. It exposes the
 * popup view and, when the box is editable, the edit field as children, and both the show-menu and
 * press actions open the popup.
 */
#include "widgets/accessiblecombo.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace velmora {

namespace {

class AccessibleCombo : public QAccessibleWidget {
public:
    explicit AccessibleCombo(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox *combo() const { return static_cast<QComboBox *>(object()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            if (!combo()->accessibleName().isEmpty())
                return combo()->accessibleName();
            [[fallthrough]]; // a box without an accessible name is named by its shown entry
        case QAccessible::Value:
            // An editable box reports its edit field's text, which may be typed text that matches
            // no entry.
            return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    // The popup list first, then the edit field of an editable box.
    QList<QObject *> parts() const
    {
        // child and indexOfChild both rebuild this list on each call, so their indexes agree even
        // after the box's editability changes.
        QList<QObject *> out{combo()->view()};
        if (combo()->isEditable())
            out.append(combo()->lineEdit());
        return out;
    }

    int childCount() const override { return int(parts().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QObject *> p = parts();
        return index >= 0 && index < p.size() ? QAccessible::queryAccessibleInterface(p.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // An object that is not one of the parts gives -1 from indexOf.
        return child ? int(parts().indexOf(child->object())) : -1;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface *comboFactory(const QString &, QObject *object)
{
    auto *combo = qobject_cast<QComboBox *>(object);
    // Any other object gets no interface from this factory.
    return combo ? new AccessibleCombo(combo) : nullptr;
}

} // namespace

void InstallAccessibleCombos()
{
    // The flag keeps the factory from being installed a second time on repeated calls.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(comboFactory);
}

} // namespace velmora
