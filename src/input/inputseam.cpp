/*
 * Sends every request for a value through one replaceable runner kept in a function-local static,
 * which starts as runDialog until SetInputRunner swaps it. runDialog copies the request into a
 * fresh frmInput, loads its list, runs it modally and copies its results back. SubjectKey and
 * SubjectOfKey translate both ways through the single kKeys table, with the reverse lookup
 * ignoring letter case.
 */
#include "input/inputseam.h"

#include "input/frminput.h"

#include <QApplication>
#include <QPointer>

namespace velmora {

namespace {

// A fresh dialog per use, owned by the active window so it opens centred on it.
InputAnswer runDialog(const InputRequest &request)
{
    QPointer<frmInput> dlg = new frmInput(QApplication::activeWindow());
    dlg->bCreate = request.bCreate;
    // In create mode nothing is preselected, whatever text the request carries.
    dlg->sResult = request.bCreate ? QString() : request.sResult;
    dlg->sComment = SubjectKey(request.subject);
    dlg->LoadAvailable();
    dlg->exec();
    InputAnswer answer;
    if (dlg) { // the owner may have closed meanwhile and taken the dialog with it
        answer.sResult = dlg->sResult;
        answer.lResultID = dlg->lResultID;
        delete dlg.data();
    }
    return answer;
}

InputRunner &runner()
{
    static InputRunner current = runDialog;
    return current;
}

const std::pair<Subject, const char *> kKeys[] = {
    {Subject::ProName, "ProName"}, {Subject::EName, "EName"},   {Subject::CommName, "CommName"},
    {Subject::MIMS_C, "MIMS_C"},   {Subject::MIMS_E, "MIMS_E"}, {Subject::Manufacturer, "Manufacturer"},
    {Subject::Agent, "Agent"},     {Subject::VelStyle, "VelStyle"},
};

} // namespace

QString SubjectKey(Subject subject)
{
    for (const auto &[s, key] : kKeys)
        if (s == subject)
            return QLatin1String(key);
    return QString();
}

Subject SubjectOfKey(const QString &key)
{
    for (const auto &[s, text] : kKeys)
        if (SameIgnoringCase(key, QLatin1String(text)))
            return s;
    return Subject::Unknown;
}

InputAnswer RunInput(const InputRequest &request)
{
    return runner()(request);
}

InputRunner SetInputRunner(InputRunner next)
{
    InputRunner previous = runner();
    // An empty std::function would throw bad_function_call when RunInput calls it, so an empty
    // runner restores the default instead.
    runner() = next ? std::move(next) : InputRunner(runDialog);
    return previous;
}

} // namespace velmora
