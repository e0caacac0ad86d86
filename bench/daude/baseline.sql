-- The baseline: the sqlite3 shell reads the rows the Daude export reads for its article and EAN
-- files (every article with its sizes and the EANs of each size, in article and size order) and
-- writes them into a file.
.mode list
.output baseline.out
SELECT a.article_number, a.type_code, a.goods_group_no, a.supplier_article_no, p.size_number,
       b.code
  FROM articles a
  JOIN size_run_positions p ON p.size_run_id = a.size_run_id
  LEFT JOIN barcodes b ON b.article_id = a.id AND b.size_position = p.position
 ORDER BY a.id, p.position, b.seq;
