-- The baseline: the sqlite3 shell reads the rows the tagged terminal file is made of (every
-- article with its features and goods-group text, its sizes with their bar codes, its company-wide
-- prices) and writes them into a file.
.mode list
.output baseline.out
SELECT a.article_number, a.short_text, a.supplier_article_no, a.order_no, a.description,
       f.value, g.text, a.size_run_id
  FROM articles a
  LEFT JOIN article_features f ON f.article_id = a.id
  LEFT JOIN goods_groups g ON g.number = a.goods_group_no
 ORDER BY a.id, f.slot;
SELECT a.article_number, p.position, p.size_number, b.kind, b.code
  FROM articles a
  JOIN size_run_positions p ON p.size_run_id = a.size_run_id
  LEFT JOIN barcodes b ON b.article_id = a.id AND b.size_position = p.position
 ORDER BY a.id, p.position, b.seq;
SELECT article_id, price_kind, first_position, last_position, amount
  FROM prices WHERE branch_no = 0 ORDER BY article_id, price_kind, first_position;
