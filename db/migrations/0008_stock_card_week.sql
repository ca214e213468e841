-- The stock card of a warehouse reads its movements of one calendar week.
CREATE INDEX "AA02c_wh_period" ON "AA02c" (trn_wh_code, trn_year, trn_month, trn_week);
