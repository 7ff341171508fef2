// The students window: a student picks his name, adds a new student or deletes one, and is logged
// on through the data module. Nothing works without a logged-on student, so closing the window
// without a logon ends the program.
#pragma once

#include <QDialog>
#include <functional>

class QAbstractListModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TPageContext;
class TTyButton;
class TTyImage;
class TTyLanguage;

class TLogonForm : public QDialog {
    Q_OBJECT
public:
    // Over `parent` (the frame), with the data module, settings and pictures of `context`.
    explicit TLogonForm(const TPageContext& context, QWidget* parent = nullptr);

    bool LoggedOn() const { return LoggedOn_; }
    // 0: choose a student, 1: new student.
    int PageIndex() const;

    // Handlers, public so that the tests can press them the way the buttons do.
    void FormShow();
    void FillList();
    void EnterBtn1Click();
    void NewStudentBtnClick();
    void DeleteStudentBtnClick();
    void HelpStudentBtnClick();
    void EnterBtn2Click();
    void CancelBtnClick();

    QComboBox* StudentsBox1 = nullptr;
    QCheckBox* ShowAtStartupCheckBox = nullptr;
    QLineEdit* Edit1 = nullptr;
    QRadioButton* RadioButton1 = nullptr; // boy
    QRadioButton* RadioButton2 = nullptr; // girl
    TTyButton* NewStudentBtn = nullptr;
    TTyButton* DeleteStudentBtn = nullptr;
    TTyButton* HelpStudentBtn = nullptr;
    TTyButton* OKStudentBtn1 = nullptr;
    TTyButton* OKStudentBtn2 = nullptr;
    TTyButton* CancelStudentBtn = nullptr;

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool TryLogon(int group, int student);
    void SetPage(int index);
    void SaveShowAtStartup();

    TTyImage* Background_ = nullptr;
    QStackedWidget* Pages_ = nullptr;
    TTyLanguage* Language_ = nullptr;
    QAbstractListModel* Students_ = nullptr; // the entries of StudentsBox1
    bool LoggedOn_ = false;
    bool QuitAsked_ = false;
    QPoint DragOffset_;
    const TPageContext& Context_;
};

// Shows the students window modally and destroys it afterwards; true when a student was logged on.
// When it is false the application has been asked to quit.
bool ShowLogonForm(const TPageContext& context);
