#pragma once
// The About box: title, version, description, the maker's and the author's
// links, and the OK button that closes it.

#include <QDialog>

class QLabel;
class QPushButton;

namespace velmora {

class LinkLabel;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    // "Version " major.minor.patch "Beta", from the program's version numbers.
    static QString VersionLine();
    // Four spaces, then the description sentence.
    static QString Description();

private:
    void BuildControls();
    void Form_Load();
    void lblHomePage_Click();
    void lblAuthor_Click();
    void cmdOK_Click();

    QLabel *Image1 = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDescription = nullptr;
    LinkLabel *lblHomePage = nullptr;
    QLabel *lblInfo = nullptr;
    LinkLabel *lblAuthor = nullptr;
    QLabel *lblDisclaimer = nullptr;
    QPushButton *cmdOK = nullptr;
};

} // namespace velmora
