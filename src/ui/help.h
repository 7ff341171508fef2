// The help page of the main menu: "help\index.htm" in a full-size page; OK returns to the menu.
#pragma once

#include "ui/HtmlWindowParts.h"
#include "ui/PageForm.h"

class THelpForm : public TPageForm {
    Q_OBJECT
public:
    explicit THelpForm(const TPageContext& context, QWidget* parent = nullptr);
    TTyHtmlView* View() const { return Parts_.View; }
    bool PageLoaded() const { return Loaded_; }
    // The page shown (relative to the program folder): "help\index.htm" unless another is set
    // before the window is shown; a shown window loads it at once.
    void SetPage(const QString& relativePath);
    QString Page() const { return Page_; }
    void EnterButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LoadCurrentPage();

    THtmlWindowParts Parts_;
    bool Loaded_ = false;
    QString Page_ = QStringLiteral("help\\index.htm");
};

// Shows a short plain-text report in `view` for a page that could not be loaded.
void ShowPageError(TTyHtmlView* view, const QString& relativePath);
