#pragma once
// A TDialogs double: it records every box the window shows and answers from
// queues the test fills. A box with no queued answer is recorded as
// unanswered and gets the cautious answer (cancel, No, Cancel).

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/Dialogs.h"

class TScriptedDialogs final : public TDialogs {
public:
    enum class Kind { Open, Message, Error, Confirm, SaveQuestion };

    struct Shown {
        Kind kind;
        QString text;  // the message or question; for Open the name offered
        bool operator==(const Shown&) const = default;
    };

    // Answers, used in order.
    std::deque<std::optional<QString>> openAnswers;  // none = cancel
    std::deque<bool> confirmAnswers;
    std::deque<SaveAnswer> saveAnswers;

    // Runs while each confirmation is shown, before it is answered: what
    // another program does while the user reads the question.
    std::function<void()> whileConfirmShown;

    std::vector<Shown> shown;
    // The dialog settings at the last Open.
    TOpenDialog lastOpenSettings;
    int unanswered = 0;

    void answerOpen(const QString& fileName) { openAnswers.emplace_back(fileName); }
    void answerOpen(const std::string& fileName) { answerOpen(QString::fromStdString(fileName)); }
    void cancelOpen() { openAnswers.emplace_back(std::nullopt); }

    std::vector<Shown> shownOf(Kind kind) const
    {
        std::vector<Shown> result;
        for (const Shown& s : shown) {
            if (s.kind == kind) {
                result.push_back(s);
            }
        }
        return result;
    }
    void clear() { shown.clear(); }

    // Each box as "Kind: text", in the order shown; easy to compare and to read.
    QStringList transcript() const
    {
        QStringList lines;
        for (const Shown& s : shown) {
            lines.append(QString::fromLatin1(kindName(s.kind)) + QStringLiteral(": ") + s.text);
        }
        return lines;
    }
    static const char* kindName(Kind kind)
    {
        switch (kind) {
        case Kind::Open: return "Open";
        case Kind::Message: return "Message";
        case Kind::Error: return "Error";
        case Kind::Confirm: return "Confirm";
        case Kind::SaveQuestion: return "SaveQuestion";
        }
        return "?";
    }

    bool executeOpen(QWidget*, TOpenDialog& dialog) override
    {
        lastOpenSettings = dialog;
        shown.push_back({Kind::Open, dialog.FileName});
        std::optional<QString> answer;
        if (openAnswers.empty()) {
            ++unanswered;
        } else {
            answer = openAnswers.front();
            openAnswers.pop_front();
        }
        if (!answer) {
            return false;
        }
        dialog.FileName = *answer;
        return true;
    }
    void showMessage(QWidget*, const QString& text) override
    {
        shown.push_back({Kind::Message, text});
    }
    bool confirm(QWidget*, const QString& question) override
    {
        shown.push_back({Kind::Confirm, question});
        if (whileConfirmShown) {
            whileConfirmShown();
        }
        return take(confirmAnswers, false);
    }
    SaveAnswer askSaveChanges(QWidget*, const QString& question) override
    {
        shown.push_back({Kind::SaveQuestion, question});
        return take(saveAnswers, SaveAnswer::Cancel);
    }

protected:
    void showErrorText(QWidget*, const QString& text) override
    {
        shown.push_back({Kind::Error, text});
    }

private:
    template <typename T>
    T take(std::deque<T>& answers, T fallback)
    {
        if (answers.empty()) {
            ++unanswered;
            return fallback;
        }
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
};
