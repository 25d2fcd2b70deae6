#pragma once

#include "db/dberror.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct st_mysql;
struct st_mysql_field;
struct st_mysql_res;

namespace kelvo {

class ResultStream;
class RowStore;

struct ConnectionParams {
    QString host = QStringLiteral("localhost");
    int port = 3306;
    QString user = QStringLiteral("root");
    QString password;
    QString database = QStringLiteral("kelvo");
};

enum class FieldType { Integer, Float, Text, Date, DateTime };

// What the server says of one column of a result.
struct FieldInfo {
    QString name;          // the column's name in the result
    QString table;         // the table it comes from ("" for computed columns)
    QString originalName;  // the column's name in that table
    FieldType type = FieldType::Text;
    bool primaryKey = false;
    bool autoIncrement = false;
    bool notNull = false;
    int maxLength = 0;     // characters for text columns, 0 when unknown
    // Fixed-point decimal columns: the digits before and after the point
    // (10 and 2 for decimal(12,2)); 0 and 0 for every other column.
    int integerDigits = 0;
    int decimals = 0;
};

// A cell's text as the server sends it (nullptr for NULL) read into its
// field's type, as ResultSet holds it.
QVariant fieldValue(FieldType type, const char* text, size_t length);

// The rows of one result, converted to Qt types at once: integers as qlonglong,
// decimals and floating-point numbers as double, dates as QDate, date-times as
// QDateTime, text as QString; SQL NULL as an invalid QVariant.
struct ResultSet {
    std::vector<FieldInfo> fields;
    std::vector<QVariant> cells;  // row after row, fields.size() values each
    int rowCount() const { return fields.empty() ? 0 : int(cells.size() / fields.size()); }
};

// The one connection to the database server that every data set uses. It opens
// at its first use and, while closed (never opened, refused, or lost), tries to
// open again at every use. Text goes to the server in cp1250 and comes back as
// Unicode; this class is the only place that converts. Every failure is thrown
// as DbError carrying the server's message.
//
// When the connection is lost (or a deadlock ends the transaction) while a
// transaction is open, every further statement is refused with
// kTransactionLostText until "rollback" (or a new "start transaction") ends it,
// so that the rest of the command cannot write outside the transaction.
class Connection {
public:
    explicit Connection(ConnectionParams params = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Takes effect at the next opening.
    void setParams(const ConnectionParams& params) { params_ = params; }
    const ConnectionParams& params() const { return params_; }

    bool isOpen() const { return mysql_ != nullptr; }
    void open();
    // Drops the connection (tests use it to simulate a lost server); the next
    // use opens it again.
    void close();

    // Runs a statement that returns no rows.
    void execute(const QString& sql);
    // Runs a statement that returns rows and reads them all.
    ResultSet select(const QString& sql);
    // The same, with the rows kept compactly in `rows` (replacing what it
    // held); gives the result's fields.
    std::vector<FieldInfo> selectInto(const QString& sql, RowStore& rows);
    // The same, but the rows arrive as the caller asks for them
    // (ResultStream::fetch), so that a long result can be shown from its first
    // rows on. They come over a second session, opened at the first such
    // statement, so that the statements that follow go on meanwhile on this
    // one. Where that session would see other data, is taken or cannot be
    // had (a transaction open or auto-commit off here, another stream still
    // being read, the server refusing a further session), the rows are read
    // at once here instead and the stream starts at its end.
    // Closing the connection cuts a stream still being read: its next fetch
    // fails as on a lost connection.
    std::unique_ptr<ResultStream> selectStream(const QString& sql, RowStore& rows);

    // Applies to the whole connection; remembered, so that a connection opened
    // again later gets the same setting. Sent as "set autocommit=0|1".
    void setAutoCommit(bool on);
    bool autoCommit() const { return autoCommit_; }

    quint64 lastInsertId() const;
    quint64 affectedRows() const;
    // The server's thread id of this connection (0 while closed).
    unsigned long serverThreadId() const;

    // A quoted SQL string literal of `text`, escaped for the connection; throws
    // DbError when the text holds a character cp1250 lacks.
    QString quote(const QString& text);

    // Sees every statement in the order it is sent (tests and benchmarks only).
    using StatementObserver = std::function<void(const QString& sql)>;
    void setStatementObserver(StatementObserver observer) { observer_ = std::move(observer); }

private:
    friend class ResultStream;
    void ensureOpen();
    void dropStreamSession();
    void send(const QString& sql);
    [[noreturn]] void fail(const QString& context);
    std::vector<FieldInfo> fieldsOf(const st_mysql_field* fields, unsigned int count);
    // The fields of a result whose rows go into `rows`, which is emptied for them.
    std::vector<FieldInfo> fieldsOfRows(st_mysql_res* result, RowStore& rows);

    ConnectionParams params_;
    st_mysql* mysql_ = nullptr;
    bool autoCommit_ = true;
    bool inTransaction_ = false;    // "start transaction" sent, no commit / rollback yet
    bool transactionLost_ = false;  // the server ended the open transaction on its own
    StatementObserver observer_;
    // The second session for streamed results, and the stream reading on it.
    st_mysql* streamSession_ = nullptr;
    ResultStream* stream_ = nullptr;

    // The field descriptions of the last few distinct results, by the raw
    // metadata the server sent: the same statements run again and again, and
    // decoding every column's three names for each of them cost more than
    // reading the rows of a small result.
    struct FieldCacheEntry {
        std::string metadata;
        std::vector<FieldInfo> fields;
    };
    std::vector<FieldCacheEntry> fieldCache_;
};

// A result read a batch of rows at a time (see Connection::selectStream).
// Dropping it before its end abandons the rest of the rows without reading them.
class ResultStream {
public:
    ~ResultStream();
    ResultStream(const ResultStream&) = delete;
    ResultStream& operator=(const ResultStream&) = delete;

    const std::vector<FieldInfo>& fields() const { return fields_; }
    bool atEnd() const { return result_ == nullptr && !cut_; }
    // Appends up to `count` further rows to the store; false once the result
    // has ended. Throws DbError when the rest cannot be read (the connection
    // lost): the rows read so far stay, and the stream is at its end.
    bool fetch(int count);
    void fetchAll();

private:
    friend class Connection;
    ResultStream(Connection* connection, st_mysql_res* result, RowStore& rows,
                 std::vector<FieldInfo> fields);
    void fail();

    Connection* connection_; // null when the rows were read at once
    st_mysql_res* result_;
    bool cut_ = false; // the connection was closed under it: the next fetch fails
    RowStore& rows_;
    std::vector<FieldInfo> fields_;
};

// The error while a transaction lost with its connection (or to a deadlock)
// has not been ended by "rollback": every other statement is refused.
extern const QString kTransactionLostText;

// The error when the connection is lost while a transaction is open: the
// server has dropped everything the transaction did, not just the statement.
extern const QString kConnectionLostWithChangesText;

// The Czech sentences for a value the column cannot hold, whether the server
// refused it or it was seen before anything was sent.
extern const QString kTextTooLongText;
extern const QString kNumberOutOfRangeText;

// The message shown for a server error: for a lost connection, a lock wait
// time-out, a deadlock and a value too long or out of range a Czech sentence
// with the server's own text below it; other errors as the server words them.
QString describeServerError(unsigned int code, const QString& serverText);

// Text that the server treats as a string literal, for values pasted into
// statements built by the program's own code paths.
QByteArray encodeForServer(const QString& text);

} // namespace kelvo
