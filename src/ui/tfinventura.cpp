/*
 * Asks for the date printed on the inventory list. A masked line edit takes day.month.year, and a
 * calendar popup can fill it in. OK accepts only text that parses with the dd.MM.yyyy pattern;
 * otherwise it warns in the card window's wording and keeps the focus on the date.
 */
#include "ui/tfinventura.h"

#include "core/messageservice.h"
#include "ui/cardinputs.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace kelvo {
namespace {

// Day, month and a four-digit year, as a Czech desktop writes dates.
const QString kDatePattern = QStringLiteral("dd.MM.yyyy");

} // namespace

Tfinventura::Tfinventura(MessageService& messages, QWidget* parent)
    : QDialog(parent), messages_(messages) {
    setObjectName(QStringLiteral("Tfinventura"));
    setWindowTitle(QStringLiteral("Inventura"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(245, 146);

    Label1 = new QLabel(QStringLiteral("Zadejte datum inventurního tisku"), this);
    DateEdit1 = new QLineEdit(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    // Each 9 requires a digit and blanks show as spaces, so a half-typed date reads like "12.03.
    // " and fails the pattern.
    DateEdit1->setInputMask(QStringLiteral("99.99.9999; "));
    DateEdit1->setAlignment(Qt::AlignCenter);
    calendarButton = new QToolButton(this);
    calendarButton->setText(QStringLiteral("▾"));
    calendarButton->setToolTip(QStringLiteral("Kalendář"));
    suiButton1 = new QPushButton(QStringLiteral("OK"), this);
    suiButton2 = new QPushButton(QStringLiteral("Storno"), this);
    suiButton1->setDefault(true);

    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(DateEdit1, 1);
    dateRow->addWidget(calendarButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(dateRow);
    layout->addStretch();
    layout->addLayout(buttons);

    // The date edit comes after the two buttons in the focus order.
    setTabOrder(suiButton1, suiButton2);
    setTabOrder(suiButton2, DateEdit1);
    setTabOrder(DateEdit1, calendarButton);

    connect(suiButton1, &QPushButton::clicked, this, &Tfinventura::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, [this] { done(2); });
    connect(calendarButton, &QToolButton::clicked, this, &Tfinventura::dropDownCalendar);
}

InventoryDate Tfinventura::inventoryDate() const {
    // displayText keeps the mask's blanks, so the warning quotes the text exactly as the user sees
    // it.
    const QString shown = DateEdit1->displayText();
    // The pattern also rejects dates that do not exist: "31.02.2024" gives an invalid QDate.
    return InventoryDate{shown, QDate::fromString(shown, kDatePattern)};
}

void Tfinventura::suiButton1Click() {
    const InventoryDate typed = inventoryDate();
    if (!typed.date.isValid()) {
        // The same words as the card window's date inputs; what was typed stays.
        messages_.show(Message{
            MessageIcon::Warning, {QStringLiteral("OK")}, CardInputs::invalidDateText(typed.text)});
        DateEdit1->setFocus();
        return;
    }
    // The date stays in the edit for the caller to read through inventoryDate().
    done(1);
}

void Tfinventura::dropDownCalendar() {
    // The menu lives on the stack; the calendar and its action are its children and go with it
    // when this returns.
    QMenu popup(this);
    auto* calendar = new QCalendarWidget(&popup);
    calendar->setLocale(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    calendar->setFirstDayOfWeek(Qt::Monday);
    const QDate current = inventoryDate().date;
    // Without a valid date in the edit, the calendar opens on today.
    calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    auto* action = new QWidgetAction(&popup);
    action->setDefaultWidget(calendar);
    popup.addAction(action);
    // Capturing the menu by reference holds because exec blocks until the menu closes, and the
    // connection is removed with the menu.
    connect(calendar, &QCalendarWidget::clicked, &popup, [this, &popup](QDate date) {
        DateEdit1->setText(date.toString(kDatePattern));
        popup.close();
    });
    // Opens just below the edit's left edge.
    popup.exec(DateEdit1->mapToGlobal(QPoint(0, DateEdit1->height())));
}

} // namespace kelvo
