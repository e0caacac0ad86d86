-- The baseline: the sqlite3 shell sums the till sales per branch, day and hour with the number of
-- distinct receipts (till and receipt number of the day) and writes them into a file.
.mode list
.output baseline.out
SELECT branch_no, date, substr(time, 1, 2), printf('%.2f', SUM(sales_value)), SUM(quantity),
       COUNT(DISTINCT till_no || '/' || receipt_no)
  FROM sales_journal
 GROUP BY branch_no, date, substr(time, 1, 2)
 ORDER BY branch_no, date, substr(time, 1, 2);
