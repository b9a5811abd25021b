#pragma once
// What the users' photo download tells the list that asked for it, photo by photo.

#include "Platform/Foundation/Object.h"

namespace qrn {

class QRNDownloadPhotoProtocol {
public:
    virtual ~QRNDownloadPhotoProtocol() = default;
    // didDownloadPhoto:forUserAtIndex: — the image is none when the answer held no image.
    virtual void didDownloadPhoto(const base::ObjectPtr& image, unsigned long index) = 0;
};

}  // namespace qrn
