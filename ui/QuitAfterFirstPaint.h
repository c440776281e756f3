#pragma once
// For measuring start-up from outside: with the environment variable
// QUILLFAX_QUIT_AFTER_FIRST_PAINT set, the program ends as soon as its window
// has been painted for the first time. Nothing else changes. Header-only, so
// that the minimal window the start-up benchmark compares with uses it too.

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

    // Watches `window` when the benchmark asks for it.
    static void installIfAsked(QWidget* window)
    {
        if (qEnvironmentVariableIsSet("QUILLFAX_QUIT_AFTER_FIRST_PAINT")) {
            new TQuitAfterFirstPaint(window);
        }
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
