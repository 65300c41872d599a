#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "maintenance/data_analysis.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QSplitter;
class TDM_CS;

/// "数据分析工具": the statement or expression above, the results below.
/// Made once at start-up, kept above the main window when shown; the
/// company window opens it with Ctrl+F12. Enter runs, Escape closes.
class TSJFX : public QDialog
{
    Q_OBJECT
public:
    explicit TSJFX(TDM_CS& dataModule, QWidget* parent = nullptr);

    DataAnalysis& analysis() { return m_analysis; }
    void showTool();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static bool isEnter(const QKeyEvent* event);
    void run();
    void openFile();
    void saveFile();
    void clearBox();

    WidgetUserDialogs m_dialogs;
    DataAnalysis m_analysis;
    QPlainTextEdit* m_input;
    QPlainTextEdit* m_output;
};
