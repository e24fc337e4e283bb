#pragma once
// The table of the program's 47 project pictures, in the program's own order: the name of the
// accessor, the file in the resources folder (used exactly as written: " PicLock.png" begins
// with a space) and, for the eight status icons, the picture drawn into its mask on loading
// (the other names ending in Mask are masks their users apply themselves).
// X(name, file, mask): mask is the name of another row, or None.
#define TAVRA_PROJECT_PICTURES(X) \
    X(PicSlidePewview2, "PicSlidePewview2.png", None) \
    X(PicSlidePewview1, "PicSlidePewview1.png", None) \
    X(TavraFilePicSearch, "PicSearch.png", None) \
    X(TavraFilePicNotFound, "TavraFilePicNotFound.png", None) \
    X(TavraFilePicTrashE, "TavraFilePicTrashE.png", None) \
    X(TavraFilePicTrashEMask, "TavraFilePicTrashEMask.png", None) \
    X(TavraFilePicTrashF, "TavraFilePicTrashF.png", None) \
    X(TavraFilePicTrashFMask, "TavraFilePicTrashFMask.png", None) \
    X(PicLock, " PicLock.png", None) \
    X(PicUnLock, " PicUnLock.png", None) \
    X(PicAbout, "tavra4about.jpg", None) \
    X(TavraFilePicComputer, "TavraFilePicComputer.png", None) \
    X(RenamerUI_ImgOkMask, "ok_mask.png", None) \
    X(RenamerUI_ImgOk, "ok.png", RenamerUI_ImgOkMask) \
    X(RenamerUI_ImgStop, "stop.png", RenamerUI_ImgStopMask) \
    X(RenamerUI_ImgStopMask, "stop_mask.png", None) \
    X(RenamerUI_ImgWarn, "warn.png", RenamerUI_ImgWarnMask) \
    X(RenamerUI_ImgWarnMask, "warn_mask.png", None) \
    X(RenamerUI_ImgWarn16, "RenamerUI_ImgWarn16.png", RenamerUI_ImgWarn16Mask) \
    X(RenamerUI_ImgWarn16Mask, "RenamerUI_ImgWarn16Mask.png", None) \
    X(RenamerUI_ImgOK16Mask, "RenamerUI_ImgOK16Mask.png", None) \
    X(RenamerUI_ImgOK16, "RenamerUI_ImgOK16.png", RenamerUI_ImgOK16Mask) \
    X(RenamerUI_ImgStop16Mask, "RenamerUI_ImgStop16Mask.png", None) \
    X(RenamerUI_ImgStop16, "RenamerUI_ImgStop16.png", RenamerUI_ImgStop16Mask) \
    X(RenamerUI_ImgInfo, "RenamerUI_ImgInfo.png", RenamerUI_ImgInfoMask) \
    X(RenamerUI_ImgInfo16, "RenamerUI_ImgInfo16.png", RenamerUI_ImgInfo16Mask) \
    X(RenamerUI_ImgInfo16Mask, "RenamerUI_ImgInfo16Mask.png", None) \
    X(RenamerUI_ImgInfoMask, "RenamerUI_ImgInfoMask.png", None) \
    X(RoundedEditField_PicRightMask, "PicRightMask.png", None) \
    X(RoundedEditField_PicLeft, "PicLeft.png", None) \
    X(RoundedEditField_PicLeftMask, "PicLeftMask.png", None) \
    X(RoundedEditField_PicMid, "PicMid.png", None) \
    X(RoundedEditField_PicMidMask, "PicMidMask.png", None) \
    X(RoundedEditField_PicRight, "PicRight.png", None) \
    X(PicLBRowImg, "PicLBRowImg.png", None) \
    X(PVTPicShadow, "PVTPicShadow.png", None) \
    X(PVTPicTabMask, "PVTPicTabMask.png", None) \
    X(PVTPicTabNormal, "PVTPicTabNormal.png", None) \
    X(PVTPicTabSelected, "PVTPicTabSelected.png", None) \
    X(PicTwitter, "PicTwitter.png", None) \
    X(tavra420about, "tavra420about.png", None) \
    X(PicButtonSingle, "PicButtonSingle.png", None) \
    X(PicButtonBack, "PicButtonBack.png", None) \
    X(PicButtonMulti, "PicButtonMulti.png", None) \
    X(PicButtonPrev, "PicButtonPrev.png", None) \
    X(PicButtonSingle2, "PicButtonSingle2.png", None) \
    X(PicButtonMulti2, "PicButtonMulti2.png", None)
