#pragma once
// A character diff of two texts drawn as one selectable run: added pieces on
// green, removed ones on red and struck through, long unchanged stretches cut
// to 140 characters on each side of a change. The diff is computed when the
// view is built (on a worker for long texts); a progress indicator shows
// meanwhile, "Fark hesaplanamadı." when it fails.
#include "core/text_diff.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QProgressBar;

namespace rudo {

class TextDiffView : public QWidget {
    Q_OBJECT
public:
    using DiffFunction = std::function<QCoro::Task<std::vector<DiffChunk>>(QString, QString)>;

    static constexpr int kLongUnchanged = 360;
    static constexpr int kKeptAroundChange = 140;
    static const QString kGapMarker; // "\n\n[ … değişmeyen metin … ]\n\n"

    // diff: computeDiff when empty.
    TextDiffView(QString before, QString after, DiffFunction diff = {}, QWidget* parent = nullptr);

    // The summary line of a diff.
    static QString summaryText(const std::vector<DiffChunk>& chunks);
    // What a piece shows: unchanged pieces over 360 characters are cut.
    static QString shownText(const DiffChunk& chunk, bool first, bool last);

    const QString& before() const { return m_before; }
    const QString& after() const { return m_after; }
    bool isComputing() const { return m_computing; }
    bool hasFailed() const { return m_failed; }
    // The pieces as shown (op and text), in order; empty until computed.
    const std::vector<DiffChunk>& shownPieces() const { return m_shown; }

signals:
    // The diff is shown, or its failure.
    void settled();

private:
    QCoro::Task<> compute(DiffFunction diff);
    void showChunks(const std::vector<DiffChunk>& chunks);
    void showFailure();

    QString m_before;
    QString m_after;
    bool m_computing = true;
    bool m_failed = false;
    std::vector<DiffChunk> m_shown;
    QWidget* m_progressBox;
    QProgressBar* m_progress;
    QWidget* m_body = nullptr;
};

} // namespace rudo
