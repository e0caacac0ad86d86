// The suite's bookings and what the picture imports find articles by: bookings with their date,
// the manufacturer's and supplier's article numbers per product and booking, attributes with their
// value lists and the articles' attribute values (docs/suite-data.md); the article-identifier
// resolver, the label-number manager, the attribute manager and the article-picture manager.
// Readers and their errors as in host/Reader.h.
//
//   host::Tables& t = host::Current().Data();
//   std::optional<host::ProductId> p = t.ResolveArticleIdentifier("1001");
//   auto pictures = t.NewPictureManager();
//   pictures->OpenProduct(*p, false);
//   pictures->AddPicture({.bytes = jpeg, .file_name = "1001.jpg"});
//   pictures->FinishProduct();
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Reader.h"
#include "host/tables/LabelsPictures.h"

namespace vela::host {

// A product id: the three numbers by which the suite knows a product. An article's product id is
// (product_id_a, product_id_b, product_id_c), defaulting to (client_no, id, 0). All zero: none.
struct ProductId {
  int32_t a = 0, b = 0, c = 0;
  bool IsEmpty() const { return a == 0 && b == 0 && c == 0; }
  friend auto operator<=>(const ProductId&, const ProductId&) = default;
};

// The text form of a product id: the three numbers joined by "-" ("1-1001-0"), as the article
// XML writes it.
std::string ProductIdText(const ProductId& id);
// A text of exactly three decimal numbers (0 to 2147483647, no signs or blanks) joined by "-";
// nothing for any other text.
std::optional<ProductId> ParseProductIdText(std::string_view text);

// Booking numbers are texts of this many characters (the text form of bookings.booking_no).
inline constexpr size_t kBookingNoLength = 12;

// The key normaliser of article-number texts: without blanks at the ends, ASCII letters in upper
// case. The same for storing and for looking up.
std::string NormalizeArticleNumberKey(std::string_view number);

// Key: booking_no. product: the product of the booking's article (empty when the suite has no
// such article).
struct Booking {
  std::string booking_no;
  int64_t article_id = 0;
  std::string date;  // YYYY-MM-DD
  ProductId product;
};

// Key: seq, article_id, booking_no (the table's second index, in which the number map reads it).
struct ArticleNumber {
  int seq = 0;
  int64_t article_id = 0;
  std::string booking_no, manufacturer_no, supplier_no;
  ProductId product;
};

// Key: id. data_type: 1 yes/no, 2 one letter, 3 number, other text.
struct Attribute {
  std::string id, name;
  int data_type = 0;
  bool is_free = false;
};

// Key: attribute_id, value_id.
struct AttributeValue {
  std::string attribute_id, value_id, text;
};

// Key: article_id, attribute_id.
struct ArticleAttribute {
  int64_t article_id = 0;
  std::string attribute_id, value, value_id;
};

// The article-picture manager: the picture sets of products. One product is open at a time.
// Booked pictures keep their bytes in the suite (ArticlePicture::has_data), each written in the
// transaction of its booking. Failing reads raise ReadError, failing writes WriteError
// (BusyError when the suite stays locked).
class ArticlePictureManager {
 public:
  // A picture to book into the open product's set.
  struct Picture {
    std::string bytes;      // the stored bytes (encoded as they are to be kept)
    std::string file_name;  // the picture's export file name
    std::string booking_no;
    bool duplicate_check = false;  // delete the set's pictures whose stored bytes are equal
    bool in_front = false;  // before the pictures the set had when it was opened (else behind)
    std::string source = "Bildimport";
  };
  struct Booked {
    int64_t id = 0;
    int duplicates_deleted = 0;
  };

  virtual ~ArticlePictureManager() = default;

  // Opens the product's picture set. With delete_existing the pictures it has now are deleted in
  // the transaction of the first picture booked for it, so that a product keeps them when none of
  // the new ones can be booked. Raises InvalidInput when no article has the product id.
  virtual void OpenProduct(const ProductId& product, bool delete_existing) = 0;
  // Whether the booking has a picture (of any product).
  virtual bool BookingHasPicture(std::string_view booking_no) = 0;
  // The booking of the product's first picture ("" when that picture has none); nothing when the
  // product has no picture.
  virtual std::optional<std::string> ProductPictureBooking(const ProductId& product) = 0;
  // Books a picture into the open set: new pictures in front go before the pictures the set had
  // when it was opened, in the order they are booked; the others go behind all of them. With the
  // duplicate check, pictures of the set whose stored bytes have the same SHA-256 as the new
  // ones are deleted. Raises std::logic_error when no product is open.
  virtual Booked AddPicture(const Picture& picture) = 0;
  // Ends the work on the open product.
  virtual void FinishProduct() = 0;

  // For pictures booked one by one (the app picture intake): a record for the product with the
  // defaults (next position behind the set, times now); Append stores it and gives its new id;
  // StoreData keeps the picture's bytes. Append raises InvalidInput for an unknown product.
  virtual ArticlePicture NewPictureRecord(const ProductId& product) = 0;
  virtual int64_t Append(const ArticlePicture& picture) = 0;
  virtual void StoreData(int64_t picture_id, std::string_view bytes) = 0;
  // Append and StoreData in one transaction: the record exists with its bytes or not at all.
  virtual int64_t AppendWithData(const ArticlePicture& picture, std::string_view bytes) = 0;
};

class BookingTables {
 public:
  virtual ~BookingTables() = default;
  virtual std::unique_ptr<Reader<Booking>> Bookings() = 0;
  virtual std::unique_ptr<Reader<ArticleNumber>> ArticleNumbers() = 0;
  virtual std::unique_ptr<Reader<Attribute>> Attributes() = 0;
  virtual std::unique_ptr<Reader<AttributeValue>> AttributeValues() = 0;
  virtual std::unique_ptr<Reader<ArticleAttribute>> ArticleAttributes() = 0;

  // The article-identifier resolver, step by step. Each gives the product of the article found
  // (the lowest article id when several match), nothing when none does.
  // (a) an article number, as it is;
  virtual std::optional<ProductId> ProductOfArticleNumber(std::string_view number) = 0;
  // the label-number manager: the article a label number belongs to;
  virtual std::optional<ProductId> ProductOfLabelNumber(std::string_view number) = 0;
  // (c) whether an article has this product id;
  virtual bool ProductExists(const ProductId& product) = 0;
  // (d) the remaining identifiers: a bar code (EAN, UPC or a foreign code) of the article.
  virtual std::optional<ProductId> ProductOfOtherIdentifier(std::string_view text) = 0;
  // The resolver in its order: (a) the article number; (b) a 12-character text as a label number
  // and, failing that, its first 9 characters as an article number; (c) the text form of a
  // product id that exists; (d) a bar code.
  std::optional<ProductId> ResolveArticleIdentifier(std::string_view text);

  // The attribute manager: the products whose attribute has the value (in article order, at most
  // limit of them, 0 for all), and setting an attribute of a product (replacing its value).
  // SetArticleAttribute raises InvalidInput for an unknown product.
  virtual std::vector<ProductId> ProductsWithAttributeValue(std::string_view attribute_id,
                                                            std::string_view value,
                                                            size_t limit = 0) = 0;
  virtual void SetArticleAttribute(const ProductId& product, std::string_view attribute_id,
                                   std::string_view value, std::string_view value_id) = 0;

  virtual std::unique_ptr<ArticlePictureManager> NewPictureManager() = 0;
};

}  // namespace vela::host
