#pragma once

// A small harness for the benchmarks: command-line connection options, timings
// of repeated runs, the process's peak memory and one line per measurement in
// the table that bench/run prints.

#include "db/connection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <vector>

namespace kelvo::bench {

struct Options {
    ConnectionParams params;
    int runs = 5;
};

// --host H --port P --database NAME --runs N; the rest keeps the defaults.
inline Options parseOptions(const QStringList& args, int defaultRuns = 5) {
    Options options;
    options.runs = defaultRuns;
    options.params.host = QStringLiteral("127.0.0.1");
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& key = args[i];
        const QString& value = args[i + 1];
        if (key == QLatin1String("--host"))
            options.params.host = value;
        else if (key == QLatin1String("--port"))
            options.params.port = value.toInt();
        else if (key == QLatin1String("--database"))
            options.params.database = value;
        else if (key == QLatin1String("--runs"))
            options.runs = value.toInt();
        else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(key));
            std::exit(2);
        }
    }
    return options;
}

// Timings of repeated runs. The machine is shared, so single runs are often
// delayed by other processes: the best run shows what the work itself costs,
// the median how it usually goes.
struct Timing {
    double bestMs = 0;
    double medianMs = 0;
};

inline Timing timingOf(std::vector<double> milliseconds) {
    if (milliseconds.empty())
        return {};
    std::sort(milliseconds.begin(), milliseconds.end());
    const size_t n = milliseconds.size();
    const double median =
        n % 2 ? milliseconds[n / 2] : (milliseconds[n / 2 - 1] + milliseconds[n / 2]) / 2.0;
    return {milliseconds.front(), median};
}

// The process's peak resident memory: reset it before a command, read it
// after, and it is the peak of that command (the rows the program already
// holds included). Memory freed by earlier commands is handed back first, or
// it would count as this command's.
inline void resetPeakMemory() {
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

inline double peakMemoryMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// What a command is held to; a zero bound is none. The verdict names every bound set.
struct Target {
    double maxRatio = 0;
    double maxMs = 0;
    double maxMb = 0;
};

struct Row {
    QString command;
    qint64 cards = 0;
    qint64 statements = 0;
    Timing ours;
    double baselineMs = -1; // the same statements sent by the baseline client; negative: none sent
    double peakMb = 0;
    Target target;
};

// Times `work` over `runs` runs in this process, with the peak memory meanwhile.
template <typename Work>
Row measureInProcess(const QString& command, qint64 rows, int runs, Work work, Target target = {}) {
    std::vector<double> ms;
    resetPeakMemory();
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return Row{command, rows, 0, timingOf(ms), -1, peakMemoryMb(), target};
}

inline QString verdict(const Row& row) {
    QStringList parts;
    const double ratio = row.baselineMs > 0 ? row.ours.bestMs / row.baselineMs : 0;
    auto check = [&parts](bool ok, const QString& bound) {
        parts << bound + (ok ? QStringLiteral(" ok") : QStringLiteral(" MISSED"));
    };
    if (row.target.maxRatio > 0 && row.baselineMs > 0)
        check(ratio <= row.target.maxRatio, QStringLiteral("<=%1x").arg(row.target.maxRatio));
    if (row.target.maxMs > 0)
        check(row.ours.bestMs < row.target.maxMs, QStringLiteral("<%1 ms").arg(row.target.maxMs));
    if (row.target.maxMb > 0)
        check(row.peakMb < row.target.maxMb, QStringLiteral("<%1 MB").arg(row.target.maxMb));
    return parts.join(QStringLiteral(", "));
}

inline void printHeader() {
    std::printf("%-40s %7s %6s %10s %10s %10s %6s %8s  %s\n", "command", "cards", "stmts",
                "best ms", "median ms", "client ms", "ratio", "peak MB", "target");
    std::fflush(stdout);
}

inline void printRow(const Row& row) {
    const QString baseline =
        row.baselineMs < 0 ? QStringLiteral("-") : QString::number(row.baselineMs, 'f', 2);
    const QString ratio = row.baselineMs > 0
                              ? QString::number(row.ours.bestMs / row.baselineMs, 'f', 2)
                              : QStringLiteral("-");
    const QString peak = row.peakMb > 0 ? QString::number(row.peakMb, 'f', 0) : QStringLiteral("-");
    // Padded as text, so that Czech letters take one column each.
    std::printf("%s %7lld %6lld %10.2f %10.2f %10s %6s %8s  %s\n",
                qPrintable(row.command.leftJustified(40)), static_cast<long long>(row.cards),
                static_cast<long long>(row.statements), row.ours.bestMs, row.ours.medianMs,
                qPrintable(baseline), qPrintable(ratio), qPrintable(peak),
                qPrintable(verdict(row)));
    std::fflush(stdout);
}

// The heap in use by the process (the arenas and the blocks mapped apart).
inline double heapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// What a data set holds for its rows, next to what the server sent for them.
struct MemoryRow {
    QString dataSet;
    qint64 cards = 0;
    qint64 rows = 0;
    double cellBytes = 0; // the text and numbers of the cells, as the server sends them
    double wireBytes = 0; // everything the server sent for the statement (its Bytes_sent)
    double heldBytes = 0; // the heap the opened data set took
    double maxRatio = 0;  // of held to cell bytes; zero: none
};

inline void printMemoryHeader() {
    std::printf("\n%-40s %7s %8s %12s %12s %12s %6s  %s\n", "data set memory per row", "cards",
                "rows", "cells B/row", "wire B/row", "held B/row", "ratio", "target");
    std::fflush(stdout);
}

inline void printMemoryRow(const MemoryRow& row) {
    const double rows = std::max<double>(1, double(row.rows));
    const double ratio = row.cellBytes > 0 ? row.heldBytes / row.cellBytes : 0;
    QString target;
    if (row.maxRatio > 0)
        target = QStringLiteral("<=%1x of cells").arg(row.maxRatio) +
                 (ratio <= row.maxRatio ? QStringLiteral(" ok") : QStringLiteral(" MISSED"));
    std::printf("%s %7lld %8lld %12.1f %12.1f %12.1f %6.2f  %s\n",
                qPrintable(row.dataSet.leftJustified(40)), static_cast<long long>(row.cards),
                static_cast<long long>(row.rows), row.cellBytes / rows, row.wireBytes / rows,
                row.heldBytes / rows, ratio, qPrintable(target));
    std::fflush(stdout);
}

} // namespace kelvo::bench
