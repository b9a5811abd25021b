#pragma once
// The avatar download's image work on the platform's images: decoding PNG or JPEG bytes, the
// round clip of half the width, and PNG for the cache.

#include "Norvella/Services/Network/QRNUserPhotoImaging.h"
#include "Platform/Foundation/Object.h"

namespace qrn {

class QRNUserPhotoImager : public base::Object, public QRNUserPhotoImaging {
public:
    base::ObjectPtr imageWithData(const std::string& data) const override;
    base::ObjectPtr roundedImage(const base::ObjectPtr& image) const override;
    std::optional<std::string> pngData(const base::ObjectPtr& image) const override;
};

}  // namespace qrn
