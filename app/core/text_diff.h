#pragma once
// A character diff of two texts: Myers' bisecting diff with a time limit (after
// which it settles for a coarser but still correct result), a line-level
// pre-pass for long texts and a semantic clean-up that favours human-readable
// edits. It works on whole code points, so no piece ever splits a surrogate pair.
#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <utility>
#include <vector>

namespace rudo {

// One piece of a diff: −1 removed, 0 unchanged, +1 added.
struct DiffChunk {
    int op = 0;
    QString text;
    friend bool operator==(const DiffChunk&, const DiffChunk&) = default;
};

// Texts longer than this in total are compared on a worker thread.
inline constexpr qsizetype kDiffWorkerThreshold = 20000;
// How long the bisection may search before it settles for a coarser result.
inline constexpr std::chrono::milliseconds kDiffTimeLimit{5000};

// The diff of texts.first (before) into texts.second (after), cleaned up
// semantically. A plain function of its argument: safe on any thread.
std::vector<DiffChunk> diffTexts(const std::pair<QString, QString>& texts);
// The same with another time limit.
std::vector<DiffChunk> diffTexts(const std::pair<QString, QString>& texts, std::chrono::milliseconds timeLimit);

// diffTexts at once on the calling thread, or on a worker when the two texts
// are longer than kDiffWorkerThreshold in total.
QCoro::Task<std::vector<DiffChunk>> computeDiff(QString before, QString after);

} // namespace rudo
