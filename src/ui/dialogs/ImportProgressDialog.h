#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class TextLookup;

// The progress of opening a document that takes a while, and Cancel. Not modal: the main
// window stays usable meanwhile.
class ImportProgressDialog : public QDialog
{
    Q_OBJECT
public:
    ImportProgressDialog(const QString &file, TextLookup &texts, QWidget *parent = nullptr);

    // 0 to 1000.
    void showProgress(int permille);

Q_SIGNALS:
    // Cancel, Esc or the close box.
    void cancelled();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QLabel *lblFile = nullptr;
    QProgressBar *barProgress = nullptr;
    QPushButton *cmdCancel = nullptr;
};
