#pragma once
// For measuring start-up from outside: the benchmark programs end as soon as
// their window has been painted for the first time. Header-only, so that each
// start-up program (the editor's and its two floors) includes it alone.

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

class TQuitAfterFirstPaint final : public QObject {
public:
    explicit TQuitAfterFirstPaint(QWidget* window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window's children are painted and the result flushed in the
        // same pass, before the queued quit runs.
        if (watched == window_ && event->type() == QEvent::Paint) {
            window_->removeEventFilter(this);
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget* window_;
};

// Ends the application after `window`'s first paint; the window owns the watcher.
inline void quitAfterFirstPaint(QWidget& window) { new TQuitAfterFirstPaint(&window); }
