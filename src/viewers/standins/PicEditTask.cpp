#include "viewers/standins/PicEditTask.h"

bool PicEditTask::OpenSettingWindow(const PicturePtr& picture) {
    (void)picture;
    return true;
}

Variant PicEditTask::RunTask(const Variant& input) { return input; }
