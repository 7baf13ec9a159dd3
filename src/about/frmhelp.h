#pragma once
// The help window: the program's help document in a browser pane.

#include <QDialog>

class QTextBrowser;
class QUrl;

namespace velmora {

class frmHelp : public QDialog {
    Q_OBJECT
public:
    explicit frmHelp(QWidget *parent = nullptr);

    // The help document as HTML, with the maker's details filled in.
    static QString Document();

private:
    void txtHelp_AnchorClicked(const QUrl &url);

    QTextBrowser *txtHelp = nullptr;
};

} // namespace velmora
