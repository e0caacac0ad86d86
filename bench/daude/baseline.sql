-- The baseline: the sqlite3 shell reads what the Daude export needs for the benchmark's
-- configuration (EAN file on, only articles with physical stock, MERKMAL from the supplier's
-- article number, retail prices) and writes it into a file: every article with its sizes and the
-- EANs of each size, the physical stock per article, and the company-wide retail prices in
-- effect today.
.mode list
.output baseline.out
SELECT a.article_number, a.type_code, a.goods_group_no, a.supplier_partner_no,
       a.supplier_article_no, p.size_number, b.code
  FROM articles a
  JOIN size_run_positions p ON p.size_run_id = a.size_run_id
  LEFT JOIN barcodes b ON b.article_id = a.id AND b.size_position = p.position AND b.kind = 'EAN'
 ORDER BY a.id, p.position, b.seq;
SELECT article_id, SUM(quantity)
  FROM stock
 WHERE stock_kind IN (1, 8)
 GROUP BY article_id;
SELECT article_id, first_position, last_position, valid_from, amount
  FROM prices
 WHERE branch_no = 0 AND price_kind = 'retail' AND valid_from <= date('now', 'localtime')
 ORDER BY article_id, first_position, valid_from;
