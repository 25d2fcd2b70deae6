/*
 * Ties line edits and two combo boxes to a card query: query signals reload the shown text, and a
 * finished edit or a chosen entry writes back through the query's setValue. Each binding's text is
 * parsed by its kind and then checked with the query's refusal before anything is stored; a
 * refusal is either shown in a box or handed back to the caller. The editingFinished handlers
 * reach their binding by its position in bindings_, and busy_ keeps them silent while a refusal
 * box holds the focus. Whether a refusal is reported depends on whether the focus moved to one of
 * commandWidgets_.
 */
#include "ui/cardinputs.h"

#include "register/commandguard.h"

#include <cmath>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

namespace kelvo {

CardInputs::CardInputs(Query& card, Query& groups, const DateFormat& dateFormat,
                       MessageService& messages, QObject* parent)
    : QObject(parent), card_(card), groups_(groups), dateFormat_(dateFormat), messages_(messages) {
    // Reopening the card drops whatever was typed; a change of the row itself
    // (a write, a post by a command) keeps what the user is still typing. The
    // data set signals its new rows before it makes one of them current, so
    // the inputs are loaded again once a row is current.
    connect(&card_, &Query::reset, this, [this] { load(false); });
    connect(&card_, &Query::currentChanged, this, [this] { load(false); });
    connect(&card_, &Query::rowChanged, this, [this] { load(true); });
    connect(&groups_, &Query::reset, this, &CardInputs::loadGroups);
}

void CardInputs::bind(QLineEdit* edit, const QString& field, InputKind kind) {
    // Each lambda captures the binding's index rather than a reference, because push_back may
    // reallocate the vector; the index stays valid since bindings are only ever appended.
    bindings_.push_back({edit, field, kind});
    const size_t index = bindings_.size() - 1;
    connect(edit, &QLineEdit::editingFinished, this, [this, index] {
        if (busy_)
            return;
        // The focus has already moved on when the input finishes.
        const bool report = !commandWidgets_.contains(QApplication::focusWidget());
        // report is taken now, before the command runs, because a command widget that took the
        // focus writes the pending input itself and shows its own box.
        runCommand(messages_, [this, index, report] { write(bindings_[index], report); });
    });
}

void CardInputs::bindMethod(QComboBox* combo) {
    method_ = combo;
    connect(combo, &QComboBox::activated, this, [this](int index) {
        runCommand(messages_, [this, index] {
            // The entry's text is stored, not its index, so the card holds the method name as
            // listed.
            card_.setValue(QStringLiteral("zp_odpisu"), method_->itemText(index));
        });
    });
}

void CardInputs::bindGroup(QComboBox* combo) {
    group_ = combo;
    connect(combo, &QComboBox::activated, this, [this](int index) {
        runCommand(messages_, [this, index] {
            card_.setValue(QStringLiteral("sk_odpisu"), group_->itemText(index));
            showGroup();
        });
    });
}

QString CardInputs::invalidDateText(const QString& text) {
    return QStringLiteral("„%1“ není platné datum.").arg(text);
}

QString CardInputs::invalidNumberText(const QString& text) {
    return QStringLiteral("„%1“ není platné číslo.").arg(text);
}

double CardInputs::parseNumber(const QString& text, bool* ok) {
    QString plain;
    // Blanks anywhere are dropped and commas become points, so "1 234,5" reads as "1234.5", that
    // is 1234.5; "1,234.5" becomes "1.234.5" and is no number.
    for (const QChar c : text) {
        if (!c.isSpace())
            plain += c == QLatin1Char(',') ? QLatin1Char('.') : c;
    }
    // Blank or whitespace-only text is a valid zero.
    if (plain.isEmpty()) {
        *ok = true;
        return 0;
    }
    const double value = plain.toDouble(ok);
    *ok = *ok && std::isfinite(value);
    return *ok ? value : 0;
}

void CardInputs::load(bool keepTyped) {
    const int row = card_.currentRow();
    for (const Binding& binding : bindings_) {
        // With keepTyped, an edit the user has typed into keeps its text while the row changes
        // under it.
        if (keepTyped && binding.edit->isModified())
            continue;
        const int field = card_.fieldIndex(binding.field);
        if (field >= 0 && binding.kind == InputKind::Text && card_.field(field).maxLength > 0)
            binding.edit->setMaxLength(card_.field(field).maxLength);
        // An unknown field or no current row leaves the edit empty.
        binding.edit->setText(field >= 0 && row >= 0
                                  ? card_.displayText(row, field, dateFormat_.pattern())
                                  : QString());
        binding.edit->setCursorPosition(0);
    }
    if (method_)
        method_->setCurrentIndex(method_->findText(card_.asString(QStringLiteral("zp_odpisu"))));
    showGroup();
}

void CardInputs::loadGroups() {
    if (!group_)
        return;
    group_->clear();
    const int field = groups_.fieldIndex(QStringLiteral("sk_odpisu"));
    // A list without the `sk_odpisu` column leaves the combo empty.
    for (int row = 0; field >= 0 && row < groups_.rowCount(); ++row)
        group_->addItem(groups_.valueAt(row, field).toString());
    showGroup();
}

// The plan generation reads the group from the group list's current row, so
// that row follows the card's value.
void CardInputs::showGroup() {
    if (!group_)
        return;
    const QString value = card_.asString(QStringLiteral("sk_odpisu"));
    group_->setCurrentIndex(group_->findText(value));
    // An empty value or a closed list leaves the list's current row where it was.
    if (!value.isEmpty() && groups_.isOpen())
        groups_.locate(QStringLiteral("sk_odpisu"), value);
}

CardInputs::WriteResult CardInputs::write(const Binding& binding, bool report) {
    QLineEdit* edit = binding.edit;
    // Untouched edits are never written, so writePending stores only what was typed.
    if (!edit->isModified())
        return WriteResult::Skipped;
    const QString text = edit->text();
    QVariant value;
    QString refusal;
    switch (binding.kind) {
    case InputKind::Text:
        value = text;
        break;
    case InputKind::Date:
        if (text.trimmed().isEmpty()) {
            // Blank date text stores a null date, clearing the column.
            value = QVariant(QMetaType::fromType<QDate>());
        } else {
            const QDate date = dateFormat_.parse(text.trimmed());
            if (date.isValid())
                value = date;
            else
                refusal = invalidDateText(text);
        }
        break;
    case InputKind::Number: {
        bool ok = false;
        const double number = parseNumber(text, &ok);
        if (ok)
            value = number;
        else
            refusal = invalidNumberText(text);
        break;
    }
    }
    // The query's own check runs only when the text could be read, so a parse error is the message
    // shown.
    if (refusal.isEmpty())
        refusal = card_.refusal(binding.field, value);
    if (!refusal.isEmpty()) {
        if (report) {
            // The box takes the focus, which would finish the edit once more.
            busy_ = true;
            messages_.show(Message{MessageIcon::Warning, {QStringLiteral("OK")}, refusal});
            busy_ = false;
        }
        return WriteResult::Refused;
    }
    card_.setValue(binding.field, value);
    edit->setModified(false);
    const int field = card_.fieldIndex(binding.field);
    if (field >= 0 && card_.currentRow() >= 0)
        edit->setText(card_.displayText(card_.currentRow(), field, dateFormat_.pattern()));
    return WriteResult::Written;
}

bool CardInputs::hasUnwrittenInput() const {
    const int row = card_.currentRow();
    for (const Binding& binding : bindings_) {
        if (!binding.edit->isModified())
            continue;
        const int field = card_.fieldIndex(binding.field);
        const QString shown = field >= 0 && row >= 0
                                  ? card_.displayText(row, field, dateFormat_.pattern())
                                  : QString();
        // Typed text equal to what the card already shows does not count as unwritten.
        if (binding.edit->text() != shown)
            return true;
    }
    return false;
}

bool CardInputs::writePending(const QLineEdit* unchecked) {
    for (const Binding& binding : bindings_) {
        const bool checked = binding.edit != unchecked;
        // The unchecked edit is still written, but its refusal neither stops the loop nor is
        // reported.
        if (write(binding, checked) == WriteResult::Refused && checked) {
            // The first refused edit takes the focus with its text selected for correction; edits
            // after it are not written.
            binding.edit->setFocus();
            binding.edit->selectAll();
            return false;
        }
    }
    return true;
}

} // namespace kelvo
