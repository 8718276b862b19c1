/*
 * Hands pictures to the system clipboard as Qt images, through one shared object created at first
 * use.
 */
#include "TClipboard.h"

#include "BitmapImage.h"

#include <QClipboard>
#include <QGuiApplication>

void TClipboard::Assign(const TBitmap& bitmap)
{
    QGuiApplication::clipboard()->setImage(BitmapToImage(bitmap));
}

TClipboard& Clipboard()
{
    static TClipboard clipboard;
    return clipboard;
}
