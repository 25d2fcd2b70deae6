#include "card/cardcommands.h"

#include "core/formats.h"

namespace kelvo {

const QString kSaveNeedsInventoryNumber =
    QStringLiteral("Nelze ukládat novou kartu bez vyplněného inventárního čísla!");

namespace {

// Names the card that already has `number` by its sequence number and name, as
// the list shows it.
QString inventoryNumberTakenText(const QString& number, const QString& sequenceNumber,
                                 const QString& name) {
    QString card =
        sequenceNumber.trimmed().isEmpty()
            ? QStringLiteral("karta bez pořadového čísla")
            : QStringLiteral("karta s pořadovým číslem „%1“").arg(sequenceNumber.trimmed());
    if (!name.trimmed().isEmpty())
        card += QStringLiteral(" (%1)").arg(name.trimmed());
    return QStringLiteral("Inventární číslo „%1“ už má %2. Zadejte jiné inventární číslo.")
        .arg(number.trimmed(), card);
}

} // namespace

CardCommands::CardCommands(CardDataSets data, MessageService& messages, SettingsFile settings)
    : data_(data), messages_(messages), settings_(std::move(settings))
{
}

void CardCommands::formShow()
{
    planButtonEnabled_ = data_.card.asInteger(QStringLiteral("skupina")) == 0;
    data_.card.setDisplayFormat(QStringLiteral("cena"), kAmountFormat);
    accountingMode_ = settings_.readInt(QStringLiteral("Tfservis"), QStringLiteral("suiComboBox1_ItemIndex"), 0);
    shownValues_.clear();
    for (const FieldInfo& field : data_.card.fields())
        shownValues_.push_back(data_.card.value(field.name));
}

bool CardCommands::save()
{
    // A row being appended through the grid is not written here.
    if (data_.rows.isEditing() && !data_.rows.isAppending())
        data_.rows.post();
    // The server compares a text of blanks equal to an empty one, so such a card
    // would count as one without a sequence number: the next cancelled edit
    // removes those, rows and all.
    if (data_.card.asString(QStringLiteral("pora_cislo")).trimmed().isEmpty())
        return refuse(QStringLiteral("Nelze ukládat bez vyplněného pořadového čísla!"));
    const QString number = data_.card.asString(QStringLiteral("cislokarty"));
    if (number.trimmed().isEmpty()) {
        // The new-card cycle drops a card without an inventory number, and with
        // it everything typed and the plan generated; keep the window open
        // instead. An edit cycle saves the card as it is.
        if (cycle_ == CardCycle::NewCard)
            return refuse(kSaveNeedsInventoryNumber);
        return true;
    }
    return !inventoryNumberTaken(number);
}

bool CardCommands::refuse(const QString& text) {
    messages_.show(Message{MessageIcon::Warning, {QStringLiteral("OK")}, text});
    return false;
}

// The prints join cards with their rows on the inventory number, so a second
// card with the same number mixes its rows into the first one's. The server
// compares the numbers, as it does in those joins (letter case and trailing
// blanks do not count). Cards that already share a number are left as they are
// until one of them is saved.
bool CardCommands::inventoryNumberTaken(const QString& number) {
    Connection& connection = data_.card.connection();
    Query other(connection);
    other.openText(QStringLiteral("select id, pora_cislo, nazev from karta where cislokarty=") +
                   connection.quote(number) + QStringLiteral(" and id<>") +
                   data_.card.asString(QStringLiteral("id")) +
                   QStringLiteral(" order by id limit 1"));
    if (other.isEmpty())
        return false;
    refuse(inventoryNumberTakenText(number, other.asString(QStringLiteral("pora_cislo")),
                                    other.asString(QStringLiteral("nazev"))));
    return true;
}

bool CardCommands::discard()
{
    return messages_.show(Message{MessageIcon::Question, {QStringLiteral("zahodit"), QStringLiteral("zpět")},
                                  QStringLiteral("Opravdu zahodit všechny změny?")}) == 1;
}

void CardCommands::showCard(const QString& id)
{
    planButtonEnabled_ = true;
    shownValues_.clear();
    data_.rows.close();
    data_.rows.setText(QStringLiteral("select * from odpisy where id_karta=") + id);
    data_.rows.open();
    // Reopening drops whatever was typed into the card shown before.
    data_.card.close();
    data_.card.setText(QStringLiteral("select * from karta where id=") + id);
    data_.card.open();
}

bool CardCommands::cardChangedByUser() const
{
    if (!data_.card.isModified())
        return false;
    // A new card comes with numbers offered: not changes of the user's.
    const std::vector<FieldInfo>& fields = data_.card.fields();
    if (shownValues_.size() != fields.size())
        return true;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (data_.card.value(fields[i].name) != shownValues_[i])
            return true;
    }
    return false;
}

bool CardCommands::mayDropChanges(bool unwrittenInput)
{
    if (!unwrittenInput && !cardChangedByUser() && !data_.rows.isModified())
        return true;
    return discard();
}

bool CardCommands::newCard(bool unwrittenInput)
{
    if (!mayDropChanges(unwrittenInput))
        return false;
    Query& work = data_.work;
    work.close();
    work.executeText(QStringLiteral("insert into karta values ()"));
    work.openText(QStringLiteral("select last_insert_id() as pv"));
    const QString id = work.asString(QStringLiteral("pv"));
    work.close();
    showCard(id);
    return true;
}

bool CardCommands::cloneCard(bool unwrittenInput)
{
    if (!mayDropChanges(unwrittenInput))
        return false;
    const QString shownId = data_.card.asString(QStringLiteral("id"));
    Query& work = data_.work;
    work.close();
    work.executeText(QStringLiteral("drop table if exists _pkarta"));
    work.executeText(QStringLiteral("create table _pkarta select * from karta where id=") + shownId);
    work.executeText(QStringLiteral("update _pkarta set id=0"));
    work.executeText(QStringLiteral("insert into karta select * from _pkarta"));
    work.openText(QStringLiteral("select last_insert_id() as pv"));
    const QString id = work.asString(QStringLiteral("pv"));
    work.close();
    work.executeText(QStringLiteral("update karta set pora_cislo=\"\",cislokarty=\"\",sk_odpisu=\"\",zp_odpisu=\"\","
                                    "skupina=\"0\",prvnirok=\"0\",dalsi=\"0\",rokyodpisu=\"0\",zvyseny_vstup=\"0\" "
                                    "where id=") +
                     id);
    work.executeText(QStringLiteral("drop table if exists _pkarta"));
    showCard(id);
    return true;
}

void CardCommands::addRow()
{
    const QString id = data_.card.asString(QStringLiteral("id"));
    Query rows(data_.card.connection());
    rows.openText(QStringLiteral("select * from odpisy where id_karta = ") + id);
    if (!rows.isEmpty()) {
        rows.close();
        messages_.show(Message{MessageIcon::Stop, {QStringLiteral("OK")}, QStringLiteral("Nelze přidat novou větu")});
        return;
    }
    rows.close();
    rows.clearText();
    rows.addLine(QStringLiteral("insert into odpisy set"));
    rows.addLine(QStringLiteral("id_karta=") + id + QLatin1Char(','));
    for (const char* assignment : {"rok=2014,", "koef_o=0,", "procento_o=0.00,", "korun_o=0.00,", "zh=0,", "zh_d=0"})
        rows.addLine(QLatin1String(assignment));
    rows.execute();
    data_.rows.refresh();
}

} // namespace kelvo
