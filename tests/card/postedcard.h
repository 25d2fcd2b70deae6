#pragma once

#include "card/lifeevents.h"
#include "depreciation/plan.h"
#include "support/cardwindowsets.h"
#include "support/scriptedmessages.h"

#include <gtest/gtest.h>

namespace kelvo::test {

// Where the statement tests of the life events start: a straight-line card of
// 100 000 Kč in group 1 in use from 1 June 2024 (20 % in 2024, then 40 %), its
// plan generated, the life-event tables made and 2024 posted.
struct PostedStraightLineCard {
    explicit PostedStraightLineCard(const QString& database) : db(database) {
        db.admin().execute("drop table if exists zhodnoceni, preruseni, vyrazeni");
        id = insertCard(connection, 100000, QDate(2024, 6, 1), "1", "rovnoměrně");
        sets.open(id);
        DateFormat dateFormat;
        EXPECT_TRUE(PlanGenerator(sets.sets(), messages, dateFormat).GeneratePlan(0));
        LifeEventStore(sets.work).ensureTables();
        db.admin().execute("update odpisy set odepsano = 'A' where rok = 2024");
        sets.rows.refresh();
    }

    // What every life-event command sends first: the tables looked up, the
    // card's events, its rate row and its rows read.
    QStringList readingStatements() const {
        const QString card = QString::number(id);
        const QString tables = "select count(*) as n from information_schema.tables\n"
                               "where table_schema = database() and table_name in "
                               "(\"zhodnoceni\", \"preruseni\", \"vyrazeni\")\n";
        return {
            tables,
            tables,
            "select id, datum, doklad, koruny from zhodnoceni where id_karta = " + card +
                " order by datum, id",
            "select rok from preruseni where id_karta = " + card + " order by rok",
            "select datum from vyrazeni where id_karta = " + card,
            "select * from def_odpisr where skupina=1\n",
            "select * from odpisy where id_karta=" + card + " order by rok\n",
        };
    }

    TestDatabase db;
    Connection connection{db.params()};
    CardWindowSets sets{connection};
    ScriptedMessages messages;
    qint64 id = 0;
};

} // namespace kelvo::test
