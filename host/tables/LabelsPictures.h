// The suite's labels, shipments and pictures as the generators read them: article formats, label
// kinds and labels, open shipments with their lines, and article pictures with their stored bytes
// (docs/suite-data.md). Readers and their errors as in host/Reader.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/Reader.h"

namespace vela::host {

// Key: key.
struct ArticleFormat {
  std::string key, text;
};

// Key: kind.
struct LabelKind {
  int kind = 0;
  std::string name, format;
  bool is_foreign = false;
};

// Key: article_id, size_position, label_kind, number. Size position 0 is the article as a whole.
struct Label {
  int64_t article_id = 0;
  int size_position = 0;
  int label_kind = 0;
  std::string number, text;
  int count = 0;
};

// Key: date, shipment_no (so that a date range selects the shipments of a period).
struct Shipment {
  std::string date;  // YYYY-MM-DD
  std::string shipment_no;
  int64_t partner_no = 0;
};

// Key: shipment_no, line_a, line_b, size_position.
struct ShipmentLine {
  std::string shipment_no;
  int line_a = 0, line_b = 0;
  int size_position = 0;
  int64_t article_id = 0;
  int64_t count = 0;
  int state = 0;
};

// Key: article_id, seq. The picture itself is a file (image_file, absolute) or stored data.
struct ArticlePicture {
  int64_t id = 0;
  int64_t article_id = 0;
  int seq = 0;
  std::string file_name, booking_no;
  int64_t producer_partner_no = 0;
  std::string producer_item;
  int64_t supplier_partner_no = 0;
  std::string supplier_item, source, variant_text, created_at, modified_at;
  int64_t size_bytes = 0;
  std::string image_file;
  bool has_data = false;  // the picture's bytes are stored in the suite (PictureData)
};

class LabelPictureTables {
 public:
  virtual ~LabelPictureTables() = default;
  virtual std::unique_ptr<Reader<ArticleFormat>> ArticleFormats() = 0;
  virtual std::unique_ptr<Reader<LabelKind>> LabelKinds() = 0;
  virtual std::unique_ptr<Reader<Label>> Labels() = 0;
  virtual std::unique_ptr<Reader<Shipment>> Shipments() = 0;
  virtual std::unique_ptr<Reader<ShipmentLine>> ShipmentLines() = 0;
  virtual std::unique_ptr<Reader<ArticlePicture>> ArticlePictures() = 0;
  // The stored bytes of a picture that has no file; empty when there are none.
  virtual std::string PictureData(int64_t picture_id) = 0;
  // Stores the picture's bytes in the suite, replacing stored ones (the interchange file names
  // picture files only; stored bytes are what the suite's own picture bookings keep). Raises
  // InvalidInput when the suite has no picture of that id, WriteError when it cannot be written.
  virtual void StorePictureData(int64_t picture_id, std::string_view bytes) = 0;
};

}  // namespace vela::host
