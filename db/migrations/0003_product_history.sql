-- A product's history found by its code alone: the delete test of the product master and
-- the per-product reports read these.
CREATE INDEX "AA02c_prd" ON "AA02c" (trn_prd_code);
CREATE INDEX "AA01a_prd" ON "AA01a" (bal_prd_code);
CREATE INDEX "AA03a_prd" ON "AA03a" (bal_prd_code);
CREATE INDEX "AA02d_prd" ON "AA02d" (trn_prd_code);
