#pragma once

#include "errors/ErrorRecord.h"
#include "text/PronunciationFiles.h"
#include "text/PronunciationListEditing.h"

#include <QDialog>

#include <functional>

class Prompts;
class PronunciationRulesModel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class TextLookup;

// What the pronunciation editor is given: the texts and questions, where the list is, and
// from the main window the selection, the current voice's language and a way to say a text
// with the current voice and values.
struct PronunciationDialogServices {
    TextLookup &texts;
    Prompts &prompts;
    PronunciationListPlace place;
    bool correctionOn = true;
    QString selection; // line breaks as CR LF
    QString voiceLanguage;
    std::function<ErrorRecord(const QString &)> listen;
};

// The pronunciation list as a table to edit: add, remove, move and edit rules in place, filter
// them as you type, listen to a spoken form, try the rules on the document's selection. OK
// writes the whole list as the user's own, asking first when a rule cannot be applied, when the
// list could not be read whole, or when someone else changed it meanwhile; Cancel and Esc
// change nothing.
class PronunciationDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PronunciationDialog(PronunciationDialogServices services, QWidget *parent = nullptr);
    ~PronunciationDialog() override;

    PronunciationRulesModel &model() { return *m_model; }
    // The rule row of the table's current row, or -1.
    int currentRule() const;
    void setCurrentRule(int row);

    void addRule();
    void removeRule();
    void moveUp();
    void moveDown();
    // Says the current rule's spoken form.
    void listen();
    // Shows the selection as the rules in the table would have it spoken.
    void trySelection();
    // OK: asks what must be asked, writes the list and closes; stays open on No or a failure.
    void save();

private:
    void retranslate();
    void onFilterEdited(const QString &text);
    void onCurrentChanged();
    void moveBy(int step);
    QString text(const char *key) const;
    bool ask(const QString &question);

    PronunciationDialogServices m_services;
    PronunciationListEditing m_editing;
    PronunciationRulesModel *m_model = nullptr;
    QSortFilterProxyModel *m_filtered = nullptr;
    QLabel *m_where = nullptr;
    QLabel *m_filterCaption = nullptr;
    QLineEdit *m_filter = nullptr;
    QTableView *m_table = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
    QPushButton *m_listen = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_try = nullptr;
    QLabel *m_triedCaption = nullptr;
    QPlainTextEdit *m_tried = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
