#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class TextLookup;

// The progress of an export that takes a while: how much of the text is done, the time left,
// and Cancel. Not modal: the main window stays usable meanwhile.
class ExportProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ExportProgressDialog(TextLookup &texts, QWidget *parent = nullptr);

    // `fraction` of the text, 0 to 1; nothing for a time left not known yet.
    void showProgress(double fraction, std::optional<qint64> msLeft);

    // "1:05", "12:00", "1:02:03".
    static QString Duration(qint64 ms);

Q_SIGNALS:
    // Cancel, Esc or the close box.
    void cancelled();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    TextLookup &m_texts;
    QLabel *m_percent = nullptr;
    QLabel *m_timeLeft = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
};
