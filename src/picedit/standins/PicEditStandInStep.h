#pragma once
// Stand-in for the picture edit steps whose subsystem is not built yet (rotation by an angle,
// resizing, colour change, convolution filters, graphics plug-ins): it answers the class name
// of the step it stands for ("TPicEditRotate", "TPicEditResizer", "TPicEditChangeColor",
// "TPicEditFilter", "TPicEditExecuteImgPlugin"), keeps the step's one parameter (the filter or
// plug-in chosen) as text and passes the picture on unchanged. It shows no dialog: its settings
// answer OK (or the tests' hook). Archived under its class name with its marker ("Class:" and
// that name), name and parameter, so copies (Task::Copy) work once RegisterArchiveClasses ran.
//
// Threads: the run on the worker that runs it; registration on any thread.
#include "picedit/PicEditTask.h"

class PicEditStandInStep : public PicEditTask {
public:
    // The class names this stand-in answers.
    static const QStringList& StandInClassNames();
    static void RegisterArchiveClasses();

    explicit PicEditStandInStep(const QString& className, const QString& name = QString(),
                                const QString& parameter = QString());

    QString ClassName() const override { return m_className; }
    QString Parameter() const { return m_parameter; }

protected:
    PicturePtr RunPicEditTask(const PicturePtr& input) override { return input; }
    bool SettingRequested(const PicturePtr& picture) override;
    DictionaryPtr ArchiveTask() override;
    void InitTaskWithArchive(const DictionaryPtr& dict) override;
    bool HandlesInitTaskWithArchive() const override { return true; }

private:
    QString m_className;
    QString m_parameter;
};
