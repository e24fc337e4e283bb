/*
 * Fills the place of several picture edit steps with one class that hands its input back
 * unchanged. The class name given at construction is its identity: RegisterArchiveClasses binds a
 * factory to each listed name, and the archive marker is built from the same name. A restored step
 * therefore gets its class from the factory, then its task name and parameter from the dictionary.
 */
#include "picedit/standins/PicEditStandInStep.h"

#include <QStringList>

#include "settings/ArchiveService.h"

const QStringList& PicEditStandInStep::StandInClassNames() {
    static const QStringList names = {QStringLiteral("TPicEditRotate"), QStringLiteral("TPicEditResizer"),
                                      QStringLiteral("TPicEditChangeColor"), QStringLiteral("TPicEditFilter"),
                                      QStringLiteral("TPicEditExecuteImgPlugin")};
    return names;
}

void PicEditStandInStep::RegisterArchiveClasses() {
    // Each factory holds its own copy of the class name; the task name and parameter stay empty
    // until InitTaskWithArchive fills them.
    for (const QString& className : StandInClassNames())
        ArchiveService::RegisterClass(className, {{0, [className](const std::vector<Variant>&) -> std::shared_ptr<Object> {
                                                       return std::make_shared<PicEditStandInStep>(className);
                                                   }}});
}

PicEditStandInStep::PicEditStandInStep(const QString& className, const QString& name, const QString& parameter)
    : m_className(className), m_parameter(parameter) {
    SetTaskName(name);
}

bool PicEditStandInStep::SettingRequested(const PicturePtr& picture) {
    (void)picture;
    return true;
}

DictionaryPtr PicEditStandInStep::ArchiveTask() {
    DictionaryPtr dict = NewDictionary();
    dict->SetValue(Variant(MarkerKey(m_className)), Variant(true));
    dict->SetValue(Variant("Name"), Variant(TaskName()));
    dict->SetValue(Variant("Parameter"), Variant(m_parameter));
    return dict;
}

void PicEditStandInStep::InitTaskWithArchive(const DictionaryPtr& dict) {
    // A dictionary without this class's marker is ignored and leaves the step as it was.
    if (!HasMarker(dict, m_className)) return;
    SetTaskName(dict->Lookup(Variant("Name"), Variant(QString())).StringValue());
    m_parameter = dict->Lookup(Variant("Parameter"), Variant(QString())).StringValue();
}
