/*
 * Runs a search field's delayed search, provided the field's text still matches the text taken at
 * construction.
 */
#include "viewers/TFolderViewerQueryUpdate.h"

#include <QLineEdit>

#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

TFolderViewerQueryUpdate::TFolderViewerQueryUpdate(ViewerPtr viewer, QLineEdit* field, SearchFunction search)
    : ParamInput(field), ParamVIF(std::move(viewer)), m_search(std::move(search)) {
    if (field) m_initalText = field->text();
    // Filled in here so that RunTask can call m_search without testing it.
    if (!m_search) m_search = [](const ViewerPtr& v, const QString& keyword) { ViewerOptionalFuncsInterface::ViewerOFI_Search(v, keyword); };
}

Variant TFolderViewerQueryUpdate::RunTask(const Variant&) {
    if (!ParamInput || !ParamVIF) return Variant();
    const QString text = ParamInput->text();
    // With "Cat" kept, a field now reading "cat" still searches, and for "cat"; "cats" ends the
    // task without a search.
    if (m_initalText.compare(text, Qt::CaseInsensitive) != 0) return Variant();
    m_search(ParamVIF, text);
    return Variant();
}
