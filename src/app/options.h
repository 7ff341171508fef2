// The options page: lesson behaviour and sounds, the keyboard layout with a preview, the lesson
// font and colours, and the switch between the window and the full-screen display modes. It reads
// the settings store it is given when shown and writes every key back on OK; Cancel writes nothing.
#pragma once

#include "ui/PageForm.h"

#include <QString>
#include <array>
#include <memory>
#include <variant>
#include <vector>

struct TBoolKey;
struct TIntKey;
struct TStringKey;

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class TKeyboard;
class TPrgReg;
class TTabbedPages;
class TTyButton;
class TTyCheckbox;
class TTyImage;
class TTyLanguage;

// One colour of the colour drop-downs: its 0x00BBGGRR value and the message key of its name.
struct TNamedColour {
    int Bgr;
    const char* Name;
};
// The palette offered by the colour drop-downs, in list order.
const std::vector<TNamedColour>& StandardColours();

class TOptionsForm : public TPageForm {
    Q_OBJECT
public:
    static constexpr int kWidth = 757;
    static constexpr int kHeight = 571;
    static constexpr int kPageCount = 3;

    explicit TOptionsForm(TPrgReg& settings, QWidget* parent = nullptr);
    ~TOptionsForm() override;

    // The name of the page shown: "0", "1" or "2".
    QString ActivePage() const { return ActivePage_; }
    TTyCheckbox* Tab(int page) const;
    // "help\help_options_<page>.htm" of the page shown.
    QString HelpPageName() const;

    // Handlers.
    void FormShow();
    void TabClick(TTyCheckbox* tab);
    void ComboBox1Change();
    void SoundCheckBoxClick();
    void RadioDirectXClick();
    void RadioWindowClick();
    void HelpBtnClick();
    void OkBtnClick();
    void CancelBtnClick();

    // Sets the colour drop-down to `bgr`; a colour not in the palette gets an entry of its own.
    static void SelectColour(QComboBox* combo, int bgr);
    static int SelectedColour(const QComboBox* combo, int fallback);
    // Sets the font list to `family`; a font that is not installed is kept as an entry of its own.
    static void SelectFont(QComboBox* combo, const QString& family);

    // Page selectors and buttons.
    TTyCheckbox* TyCheckbox1 = nullptr;
    TTyCheckbox* TyCheckbox2 = nullptr;
    TTyCheckbox* TyCheckbox3 = nullptr;
    TTyButton* TyButton1 = nullptr; // OK
    TTyButton* TyButton2 = nullptr; // help
    TTyButton* TyButton3 = nullptr; // cancel

    // Page "0".
    QGroupBox* GroupTextScroll = nullptr;
    QRadioButton* RadioScrollLine = nullptr;
    QRadioButton* RadioScrollPage = nullptr;
    QRadioButton* RadioScrollFine = nullptr;
    QGroupBox* GroupLineEnd = nullptr;
    QRadioButton* RadioEndSpace = nullptr;
    QRadioButton* RadioEndEnter = nullptr;
    QRadioButton* RadioEndBoth = nullptr;
    QGroupBox* GroupSound = nullptr;
    QCheckBox* SoundCheckBox = nullptr;
    QCheckBox* SoundKeyCheckBox = nullptr;
    QRadioButton* SoundOldMachineRadioButton = nullptr;
    QRadioButton* SoundEMachineRadioButton = nullptr;
    QCheckBox* SoundErrorCheckBox = nullptr;
    QCheckBox* SoundMetronomCheckBox = nullptr;
    QGroupBox* GroupErrors = nullptr;
    QCheckBox* BackspaceCheckBox = nullptr;
    QCheckBox* WaitCheckBox = nullptr;

    // Page "1".
    QLabel* LabelKeybChoice = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QCheckBox* CheckBoxColorKeyb = nullptr;
    TKeyboard* Preview = nullptr;

    // Page "2".
    QGroupBox* GroupScreenMode = nullptr;
    QRadioButton* RadioDirectX = nullptr;
    QRadioButton* RadioWindow = nullptr;
    QGroupBox* GroupFont = nullptr;
    QLabel* LabelFontFace = nullptr;
    QComboBox* FontComboBox2 = nullptr;
    QSpinBox* RxSpinEdit1 = nullptr;
    QCheckBox* CheckBoxBold = nullptr;
    QGroupBox* GroupColours = nullptr;
    QComboBox* CBBcgColor = nullptr;
    QComboBox* CBTmpColor = nullptr;
    QComboBox* CBCorColor = nullptr;
    QComboBox* CBErrColor = nullptr;
    // A line of lesson text in the chosen font and colours, typed in part with one error.
    QLabel* LessonSample = nullptr;
    // The interface language ("Language"): each language named in its own words.
    QGroupBox* GroupLanguage = nullptr;
    QComboBox* ComboLanguage = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // How a setting is shown: a check box, a colour list, the layout list (by place), the font list,
    // the font size, a choice of radio buttons (for the values 1, 2, 3) or the language list.
    enum class TSettingKind { Check, Colour, Layout, Font, FontSize, Choice, Language };
    // One setting of the page: its key and the control that shows it.
    struct TSetting {
        TSettingKind Kind;
        std::variant<const TBoolKey*, const TIntKey*, const TStringKey*> Key;
        QWidget* Control = nullptr;
        std::array<QRadioButton*, 3> Radios{};
        int Fallback = 0; // a choice's value when the stored one has no button (0: none chosen)
    };
    // Every setting of the page, in the order they are read and written.
    std::vector<TSetting> SettingTable() const;
    void ReadSetting(const TSetting& setting);
    bool WriteSetting(const TSetting& setting);

    void BuildTabs();
    void BuildLessonPage();
    void BuildKeyboardPage();
    void BuildScreenPage();
    void BuildButtons();
    void LoadPreview();
    void UpdateSample();
    void ShowDisplayMode();
    // Writes every key; false (after telling the student) when the store cannot be written.
    bool WriteSettings();

    QWidget* Sheet_ = nullptr; // the 757 x 571 page, centred in the frame
    TTyImage* Background_ = nullptr;
    TPrgReg& Settings_;
    std::unique_ptr<TTabbedPages> Tabbed_;
    QString ActivePage_ = QStringLiteral("0");
    TTyLanguage* Language_ = nullptr;
    bool Switching_ = false; // a display mode change is under way
};
